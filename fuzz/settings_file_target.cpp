// The settings file against any bytes: loading never fails and gives settings that normalizing
// leaves as they are; a save and a second load give them back unchanged.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "window/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file =
      ae::fuzz::scratch_dir().write("_settings.json", std::string_view(reinterpret_cast<const char*>(data), size));
  ae::gui::SettingsFile settings(file);
  const ae::gui::Settings loaded = settings.load();
  AE_FUZZ_CHECK(loaded.is_object());
  AE_FUZZ_CHECK(ae::gui::normalize_settings(loaded) == loaded);
  settings.save(loaded);
  AE_FUZZ_CHECK(ae::gui::SettingsFile(file).load() == loaded);
  return 0;
}
