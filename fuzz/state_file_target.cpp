// The state file against any bytes: reading never fails and gives a record of the promised shape;
// what it kept survives a save and a second read unchanged.
#include <cstdint>
#include <string_view>

#include "engine/backup/state_file.h"
#include "engine/frame/names.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"

namespace {

bool is_shaped(const ae::StateRecord& r) {
  if (!r.albums.is_object() || !r.special.is_object()) return false;
  if (r.special.empty()) return true;
  const auto types = r.special.find("types");
  if (types == r.special.end() || !types->is_object()) return false;
  for (const auto& [key, name] : types->items())
    if (!name.is_string()) return false;
  for (const char* text : {"media", "unsorted", "removed"})
    if (const auto it = r.special.find(text); it != r.special.end() && !it->is_string()) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = ae::fuzz::scratch_dir();
  dir.write(std::string(ae::STATE_FILE), std::string_view(reinterpret_cast<const char*>(data), size));
  const ae::StateRecord first = ae::load_state(dir.path());
  AE_FUZZ_CHECK(is_shaped(first));
  ae::save_state(dir.path(), {}, first);
  const ae::StateRecord second = ae::load_state(dir.path());
  AE_FUZZ_CHECK(second.albums == first.albums);
  AE_FUZZ_CHECK(second.special == ae::special_names_json());
  return 0;
}
