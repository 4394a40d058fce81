/*
 * Reads, corrects and writes the window's settings as JSON. Loading runs the text through a
 * depth-limited parse and then normalization, which drops badly shaped members one at a time and
 * leaves unknown ones alone. A file that fails to load only raises a flag, and the next save acts
 * on it by moving that file aside before the new one takes its name. An empty path turns both
 * loading and saving into no-ops.
 */
#include "window/settings.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/frame/app_dir.h"
#include "engine/frame/names.h"
#include "engine/frame/text_file.h"
#include "engine/platform/final_name.h"

namespace ae::gui {
namespace fs = std::filesystem;

namespace {

// Derives from std::runtime_error so that load() catches it together with the parser's own
// exceptions.
struct TooDeep : std::runtime_error {
  TooDeep() : std::runtime_error("settings nested too deeply") {}
};

Settings parse_settings_text(const std::string& text) {
  // The parser calls this as it goes, so the throw stops a deeply nested text before its whole
  // tree is built. The outermost value has depth 0; returning true keeps every element.
  const auto limit_depth = [](int depth, Settings::parse_event_t, Settings&) {
    if (depth > MAX_SETTINGS_DEPTH) throw TooDeep();
    return true;
  };
  return Settings::parse(text, limit_depth);
}

// Removes the member when it is present and fails the test.
template <class Test>
void drop_unless(Settings& object, std::string_view key, Test ok) {
  const auto it = object.find(key);
  if (it != object.end() && !ok(*it)) object.erase(it);
}

bool is_string(const Settings& v) { return v.is_string(); }
bool is_boolean(const Settings& v) { return v.is_boolean(); }

void normalize_options(Settings& d) {
  drop_unless(d, "options", [](const Settings& v) { return v.is_object(); });
  // Looked up only after drop_unless, because an erase invalidates iterators into an ordered_json
  // object.
  const auto options = d.find("options");
  if (options == d.end()) return;
  for (const auto flag : OPTION_FLAGS) drop_unless(*options, flag, is_boolean);
  const auto types = options->find("media_types");
  // Null is kept as a value of its own, distinct from an empty list.
  if (types == options->end() || types->is_null()) return;
  if (!types->is_array()) {
    options->erase(types);
    return;
  }
  // Only the strings survive, in their order: ["a", 3, "b"] becomes ["a", "b"].
  Settings strings = Settings::array();
  for (const auto& element : *types) {
    if (element.is_string()) strings.push_back(element);
  }
  *types = std::move(strings);
}

void normalize_last_backup(Settings& d) {
  const auto last = d.find("last_backup");
  if (last == d.end() || last->is_null()) return;
  if (!last->is_object()) {
    d.erase(last);
    return;
  }
  drop_unless(*last, "when", is_string);
  drop_unless(*last, "items", is_string);
}

}  // namespace

Settings normalize_settings(Settings d) {
  if (!d.is_object()) return Settings::object();
  drop_unless(d, "lang", [](const Settings& v) { return v == "ja" || v == "en"; });
  drop_unless(d, "out", is_string);
  // The type test must come first: get_ref throws when the value is not a string.
  drop_unless(d, CHOSEN_PHONE, [](const Settings& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); });
  normalize_options(d);
  normalize_last_backup(d);
  return d;
}

SettingsFile SettingsFile::in_app_dir() {
  try {
    return SettingsFile(app_dir() / SETTINGS_FILE);
  } catch (const std::exception&) {
    return SettingsFile(fs::path());
  }
}

Settings SettingsFile::load() {
  if (path_.empty()) return Settings::object();
  std::error_code ec;
  // Only a file is ever set aside; a folder that took the name is left alone.
  if (!fs::is_regular_file(path_, ec)) return Settings::object();
  try {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw std::runtime_error("unreadable");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("unreadable");
    return normalize_settings(parse_settings_text(text));
  } catch (const std::exception&) {
    // The file itself stays untouched here; an empty file also ends up here, since it is not valid
    // JSON.
    set_aside_ = true;
    return Settings::object();
  }
}

void SettingsFile::save(const Settings& d) {
  if (path_.empty()) return;
  fs::path temp = path_;
  temp += ".tmp";
  std::error_code ec;
  try {
    // A link left at the temporary's name must not be written through.
    fs::remove(temp, ec);
    TextFileWriter out(temp);
    // With the replace handler, invalid UTF-8 becomes U+FFFD instead of making dump throw and
    // losing the save.
    out.text(d.dump(1, ' ', false, Settings::error_handler_t::replace));
    out.close();
    if (set_aside_) {
      fs::path broken = path_;
      broken += ".broken";
      fs::rename(path_, broken, ec);
      // What the user had is never overwritten: no save until it has been set aside.
      if (ec && fs::exists(path_)) throw fs::filesystem_error("set aside", path_, ec);
      // Cleared only after the move, so a save that failed above tries to set the file aside again
      // next time.
      set_aside_ = false;
    }
    platform::rename_over(temp, path_);
  } catch (const std::exception&) {
    fs::remove(temp, ec);
  }
}

}  // namespace ae::gui
