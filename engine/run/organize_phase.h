#pragma once
// Phase 4 of a backup: following renames and a language change, placing album members, unsorted
// items and media types from the cache, the optional prune, the state file and the summary.
#include <cstddef>

#include "engine/album_export.h"
#include "engine/run/album_review.h"
#include "engine/run/backup_folders.h"

namespace ae {

// `failed_downloads` chooses the wording of the summary of missing files.
void organize_phase(const RunOptions& options, const BackupFolders& folders, const ReviewResult& review,
                    std::size_t failed_downloads);

}  // namespace ae
