// The size and stamp files beside a partial download or a fetched database against any bytes: a
// stamp is read only from what a writer of stamps would have written, it reads back the same once
// written, and a resume never starts past the stamped size.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/device/partial_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"

namespace {

bool is_stamp_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  const std::string_view core = text.substr(first, last - first + 1);
  const auto space = core.find(' ');
  const auto digits = [](std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  return digits(core.substr(0, space)) && (space == std::string_view::npos || digits(core.substr(space + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = ae::fuzz::scratch_dir();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto partial = dir.write("IMG_0001.HEIC.part", bytes.substr(0, bytes.size() / 2));
  const auto size_file = dir.write(ae::size_file_path(partial).filename(), bytes);
  const auto stamp = ae::recorded_stamp(size_file);
  if (!stamp) return 0;
  AE_FUZZ_CHECK(is_stamp_text(bytes));
  AE_FUZZ_CHECK(ae::resume_offset(partial, *stamp) <= stamp->size);
  const auto copy = dir.path() / "Photos.sqlite.stamp";
  ae::write_stamp(copy, *stamp);
  AE_FUZZ_CHECK(ae::recorded_stamp(copy) == stamp);
  return 0;
}
