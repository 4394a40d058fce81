/*
 * Turns the loaded JSON settings into the window's start state, and its options back into JSON.
 * Reading is tolerant: a member that is missing or of the wrong type leaves a default in place.
 * options_from and options_json must agree on the key names, or a choice is lost between runs.
 */
#include "window/window_state.h"

#include <algorithm>

#include "engine/frame/names.h"

namespace ae::gui {
namespace {

// The type test comes before get, so a value such as "yes" or 1 counts as absent.
bool flag_or(const Settings& options, const char* key, bool absent) {
  const auto it = options.find(key);
  return it != options.end() && it->is_boolean() ? it->get<bool>() : absent;
}

Options options_from(const Settings& settings) {
  const auto found = settings.find("options");
  const Settings options = found != settings.end() && found->is_object() ? *found : Settings::object();
  Options o;
  o.date_prefix = flag_or(options, "date_prefix", true);
  o.refresh_db = flag_or(options, "refresh_db", false);
  o.prune = flag_or(options, "prune", false);
  o.fast_rescan = flag_or(options, "fast_rescan", false);
  o.media_on = flag_or(options, "media_on", true);
  o.hidden_folder = flag_or(options, "hidden_folder", true);
  o.favorites = flag_or(options, "favorites", true);
  o.edits = flag_or(options, "edits", true);
  const auto types = options.find("media_types");
  // No saved list ticks every type, while an empty list ticks none. A type that a saved list lacks
  // starts unticked.
  const bool saved = types != options.end() && types->is_array();
  for (const auto key : MEDIA_TYPES) {
    const bool ticked = !saved || std::find(types->begin(), types->end(), Settings(key)) != types->end();
    o.media_vars.emplace_back(std::string(key), ticked);
  }
  return o;
}

}  // namespace

WindowState state_from_settings(Settings settings) {
  WindowState s;
  // The argument is moved from here on, so the lookups below go to s.settings.
  s.settings = std::move(settings);
  if (const auto lang = s.settings.find("lang"); lang != s.settings.end() && lang->is_string()) {
    s.lang = lang->get<std::string>();
  }
  if (const auto out = s.settings.find("out"); out != s.settings.end() && out->is_string()) {
    s.out_var = out->get<std::string>();
  }
  s.options = options_from(s.settings);
  return s;
}

// Only ticked types are written; the unticked ones are known by their absence. skip_pull is left
// out on purpose.
Settings options_json(const Options& o) {
  Settings ticked = Settings::array();
  for (const auto& [key, on] : o.media_vars) {
    if (on) ticked.push_back(key);
  }
  return Settings{{"date_prefix", o.date_prefix},     {"refresh_db", o.refresh_db}, {"prune", o.prune},
                  {"fast_rescan", o.fast_rescan},     {"media_on", o.media_on},     {"hidden_folder", o.hidden_folder},
                  {"favorites", o.favorites},         {"edits", o.edits},           {"media_types", ticked}};
}

}  // namespace ae::gui
