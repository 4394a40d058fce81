#pragma once
// Phase 4 of a backup: following renames and a language change, placing album members, unsorted
// items and media types from the cache, the optional prune, the state file and the summary.
#include <cstddef>
#include <optional>

#include "engine/album_export.h"
#include "engine/backup/phone_owner.h"
#include "engine/backup/run_mode.h"
#include "engine/run/album_review.h"
#include "engine/run/backup_folders.h"

namespace ae {

// `failed_downloads` chooses the wording of the summary of missing files; the phone, when the run
// used one that told its UDID, is recorded as the folder's owner.
void organize_phase(const RunOptions& options, const BackupFolders& folders, const ReviewResult& review,
                    std::size_t failed_downloads, const std::optional<PhoneOwner>& phone = std::nullopt);

// The same phase for a dry run: logs the folder moves that reconciliation would make, the number
// of names that placement would make (counting the files of `plan.incoming` as cached) and, with
// prune, every folder and file that would move into the removed folder. Creates, moves, links,
// stamps and writes nothing.
void preview_organize_phase(const RunOptions& options, const BackupFolders& folders, const ReviewResult& review,
                            PlacementPlan& plan);

}  // namespace ae
