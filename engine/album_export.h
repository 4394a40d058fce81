#pragma once
// The engine's public interface: the run options, the single entry run(), the output channels,
// the language, the cancel flag and the error kinds.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"

namespace ae {

// What a backup does with the items that the Photos app shows only in its Hidden album.
enum class HiddenItems {
  folder,  // places them only in the hidden special folder
  skip,    // neither downloads nor places them; an existing hidden folder moves into the removed folder
};

// Which versions of an item that the Photos app shows edited a backup keeps.
enum class EditedItems {
  both,      // the original and, beside it, the edit under the original's name with "_edited"
  original,  // only the original; the edits are neither downloaded nor placed
};

struct RunOptions {
  std::optional<std::string> out;    // output root
  std::optional<std::string> cache;  // cache folder; absent means _cache_DCIM under the output root
  bool list = false;                 // review mode: read and list the albums, download nothing
  bool skip_pull = false;            // skip listing and download, only organize
  bool refresh_db = false;           // fetch the Photos database again even if the copy matches
  std::optional<std::string> db;     // a local Photos.sqlite instead of the device
  bool no_date_prefix = false;       // no capture date in front of placed file names
  // "all", "none", a comma-separated text of media-type keys, or a list of keys.
  std::variant<std::string, std::vector<std::string>> media_types = std::string("all");
  bool fast_rescan = false;  // let the device listing trust files already in the cache
  std::string lang = "ja";
  bool prune = false;  // move items that vanished from the device's albums into the removed folder
  bool gui = false;    // set by the window
  bool verify = false;  // re-read the backup in `out` and compare it with its records; no phone
  std::optional<std::string> udid;  // the phone to back up; absent: the first one attached
  // With `out`: list and plan as a backup would, print what it would change, change nothing under
  // the output folder or the cache (the database copy in the application data folder may be
  // refreshed).
  bool dry_run = false;
  HiddenItems hidden = HiddenItems::folder;
  bool favorites = true;  // place the favourites into the favourites special folder as well
  EditedItems edits = EditedItems::both;
};

// Runs one job. Reports only through the channels; ends by returning or by raising Cancelled,
// ConnectionLost, LocalIOError, RunAborted or a generic error.
void run(const RunOptions& options);

// Re-reads every cached file of the backup in `out` (and `cache`) and compares it with the
// integrity record, and checks that every name the last backup placed still links to its cached
// file; logs what is missing, changed, unlinked or unknown. True when the backup is intact.
// Changes nothing. RunAborted for a folder that holds no backup or a damaged record.
bool verify_backup(const RunOptions& options);

}  // namespace ae
