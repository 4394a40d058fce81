// The album reader against any bytes as a Photos database: it reads them, or refuses them with a
// database error or an explanation for the user. Anything else (a crash, another kind of error, a
// hang past the query bound) is a fault.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/errors.h"
#include "engine/library/parse_albums.h"
#include "engine/frame/channels.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The warnings it logs (name clashes, an ambiguous join table) would only slow the fuzzer down.
  ae::set_logger([](const std::string&, const std::string&) {});
  const auto file = ae::fuzz::scratch_dir().write(
      "Photos.sqlite", std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const ae::AlbumIndex index = ae::parse_albums(file);
    // Every album has a key, and every album member and every dated or typed file is one of the
    // library's files.
    for (const auto& [path, members] : index.albums) {
      AE_FUZZ_CHECK(!path.empty());
      AE_FUZZ_CHECK(index.album_keys.count(path) == 1);
      for (const auto& m : members) AE_FUZZ_CHECK(index.all_files.count(std::string(m)) == 1);
    }
    for (const auto& [path, when] : index.dates) AE_FUZZ_CHECK(index.all_files.count(std::string(path)) == 1);
    for (const auto& [path, types] : index.media) AE_FUZZ_CHECK(index.all_files.count(std::string(path)) == 1);
  } catch (const ae::DbError&) {
  } catch (const ae::RunAborted&) {
  }
  return 0;
}
