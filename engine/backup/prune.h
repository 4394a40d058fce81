#pragma once
// Prune: what the phone no longer has leaves the output folder for the removed folder, under the
// same relative path. Nothing is deleted.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup/current_albums.h"
#include "engine/backup/failed_placements.h"
#include "engine/backup/placed_set.h"
#include "engine/backup/run_mode.h"
#include "engine/backup/state_file.h"

namespace ae {

// Called after every placement of the run and before the final save_state, only with pruning on.
//
// Albums of `prev` (the user's and the shared ones) whose key is no current album's are dropped; each one's recorded folder moves
// into the removed folder, unless its recorded path is suspicious (logged) or the folder is, or
// holds, a current album's folder (it then stays, and the stray-file pass below sorts out its
// files). Then the direct files of every folder of `managed_dirs` (in order; absolute paths under
// `out`) that are neither in `placed` (keys made by _pkey) nor spared by `failed` move into the
// removed folder. Links and subfolders are never moved. Checks the cancel flag for every album and
// every entry it looks at and raises Cancelled: each item is then either in place or moved whole.
// Returns the dropped keys, in the order of `prev`, for save_state.
//
// A dry run decides alike but moves and creates nothing: it logs every album folder and every file
// that would move, and the count.
std::vector<std::string> prune(const std::filesystem::path& out, const CurrentAlbums& albums, const StateRecord& prev,
                               const PlacedSet& placed, const FailedPlacements& failed,
                               const std::vector<std::filesystem::path>& managed_dirs,
                               RunMode mode = RunMode::backup);

}  // namespace ae
