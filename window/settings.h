#pragma once
// The settings file: the user's choices from one start of the window to the next. Loading
// corrects what it read, so that a damaged file costs only the damaged members; saving never
// reports anything.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace ae::gui {

using Settings = nlohmann::ordered_json;

// The boolean members of "options", in the order the window writes them. A file from before
// "hidden_folder", "favorites" and "edits" existed lacks them: the window takes their defaults.
inline constexpr std::string_view OPTION_FLAGS[] = {"date_prefix", "refresh_db",    "prune",     "fast_rescan",
                                                     "media_on",    "hidden_folder", "favorites", "edits"};
// The member that remembers the phone chosen when several were attached: its UDID.
inline constexpr char CHOSEN_PHONE[] = "device_udid";
// Deeper nesting than this is taken for a damaged file: the window's own file has three levels.
inline constexpr int MAX_SETTINGS_DEPTH = 32;

// Drops every member of the wrong shape; a value that is not an object becomes an empty object.
Settings normalize_settings(Settings d);

class SettingsFile {
 public:
  // The file in the application data directory; a folder that cannot be found leaves the window
  // with defaults that are never written.
  static SettingsFile in_app_dir();
  explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The normalized content; an empty object when the file is missing, unreadable or not JSON.
  // A file that exists but cannot be loaded is set aside as "<name>.broken" by the first save.
  Settings load();
  // Writes the whole object to a temporary beside the file and renames it over the file, so that
  // a crash or a full disk leaves the previous file whole. Failures are ignored.
  void save(const Settings& d);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool set_aside_ = false;
};

}  // namespace ae::gui
