#pragma once
// The state file in the output root: which folder each album had after the last full run, and the
// special folder names of that run's language. It lets the next run follow renamed albums and a
// changed language, and find albums that vanished from the phone.
//
// Order within phase 4 of a run:
//   const CurrentAlbums albums = current_albums(index);
//   StateRecord prev = load_state(out);
//   reconcile(out, albums, prev);          // moves folders, then saves the state at once
//   ... placements, filling a PlacedSet and, for every place_asset that returns false, a
//       FailedPlacements (failed_placements.h) ...
//   dropped = prune(out, albums, prev, placed, failed, managed);  // only with pruning on
//   save_state(out, albums, prev, dropped);
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backup/current_albums.h"
#include "engine/frame/names.h"

namespace ae {

using Json = nlohmann::ordered_json;

// What load_state read, with its shape corrected. A missing, unreadable or damaged file gives two
// empty objects. The file may have been edited by hand: every path in it is untrusted.
struct StateRecord {
  // AlbumKey → recorded AlbumPath. Values are as the file had them, whatever their type: an entry
  // that no current album replaces is written back unchanged.
  Json albums = Json::object();
  // AlbumKey → recorded folder name below the shared-albums folder, for the iCloud Shared Albums;
  // as untrusted, and written back, as "albums". A member of its own: a version that knows no
  // shared albums takes none of them for a vanished album of its own, and writes the file back
  // without it.
  Json shared_albums = Json::object();
  // Special folder names of the run that wrote the file. When not empty it has "types" (an object
  // of texts), and "media", "unsorted", "removed", "hidden" and "favorites" only as texts (files
  // of earlier versions have no "hidden" and "favorites"); "nodate" is as the file had it.
  Json special = Json::object();
  // The phone whose backup the folder holds, as the file had these members, whatever their type;
  // absent in files written before phones were recorded. Written back as they are.
  std::optional<Json> udid;
  std::optional<Json> device_name;
};

// Reads STATE_FILE in `out`. Never raises. A file that begins with a byte-order mark, that is not
// valid UTF-8 JSON, that nests deeper than any state file does, or that is not a regular file,
// reads as no file at all.
StateRecord load_state(const std::filesystem::path& out);

// Writes STATE_FILE in `out`: the albums of `prev` less `dropped`, in their order, each current
// album's key taking its current path in place or appended in the order of `albums` (the shared
// albums likewise in "shared_albums", written only when it has members); the
// special names of the current language; and the phone of `prev`. The file is written to a fresh temporary, forced to the
// disk and renamed over the state file in one step, so a crash leaves the old or the new file
// whole and a link under either name is never written through. Raises on write failures.
void save_state(const std::filesystem::path& out, const CurrentAlbums& albums, const StateRecord& prev,
                const std::vector<std::string>& dropped = {});

// Writes `record` as it stands (its albums, special names and phone, nothing merged) in the same way.
// Reconciliation uses it to record the folders it has moved before anything else can fail.
void save_state_record(const std::filesystem::path& out, const StateRecord& record);

// Records the folder that an album of `record` has arrived in, at its key in whichever member
// holds it; a key that neither holds is left out.
void record_album_path(StateRecord& record, const std::string& key, const std::string& path);

// Special names as the state file and the record of the last backup store them.
Json special_json(const SpecialNames& names);
// Those of the current language.
Json special_names_json();

}  // namespace ae
