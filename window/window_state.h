#pragma once
// What the window remembers while it lives: everything a rebuild of the widgets (a language
// switch) must carry over. No widgets here.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/device_stats.h"
#include "window/settings.h"
#include "window/texts.h"

namespace ae::gui {

// The backup options of the settings panel.
struct Options {
  bool date_prefix = true;
  bool skip_pull = false;  // never stored: off at every start
  bool refresh_db = false;
  bool prune = false;
  bool fast_rescan = false;
  bool media_on = true;
  bool hidden_folder = true;  // hidden photos into the hidden folder; off: left out
  bool favorites = true;      // the favourites folder
  bool edits = true;          // the edits beside their originals; off: only the originals
  // One entry per media type, in the engine's order, with its tick.
  std::vector<std::pair<std::string, bool>> media_vars;
};

// What the device card shows, kept as what was learned rather than as texts, so that a language
// switch shows it in the new language.
// What the phone is waiting for at first contact, shown on the device card.
enum class PhoneWait { nothing, trust, unlock };

struct DeviceRecord {
  std::optional<std::string> name;     // the phone's own name, shown as it reports it
  std::optional<std::string> version;  // its iOS version, once a connection check reached it
  DevCounts counts;                    // merged from every "counts" event; never cleared
  PhoneWait waiting = PhoneWait::nothing;  // from "trust_wait"/"unlock_wait" until it goes on
};

struct WindowState {
  Settings settings;
  std::string lang = "ja";
  std::string out_var;
  Options options;
  Phrase status{"idle"};  // the status line
  std::string log_text;
  std::map<int, bool> step_done = {{1, false}, {2, false}};
  DeviceRecord device;
  bool settings_open = false;
  bool log_open = false;
};

// The start values of the window's state for the loaded settings.
WindowState state_from_settings(Settings settings);

// The "options" member as the window writes it: the flags of OPTION_FLAGS, then the ticked media
// types in the engine's order.
Settings options_json(const Options& options);

}  // namespace ae::gui
