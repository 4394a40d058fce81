#pragma once
// A dry run: after the album review, what the backup would download, move and place, logged in
// the run's language, with nothing under the output folder or the cache created, moved, linked or
// removed.
#include "engine/album_export.h"
#include "engine/device/device_session.h"
#include "engine/run/album_review.h"
#include "engine/run/backup_folders.h"

namespace ae {

// Phase 3 lists the phone's files and counts those the cache lacks (the download's own test),
// without fetching; then the phone is released and phase 4 shows its plan (organize_phase.h). A
// run that would not download needs the cache as the backup does (RunAborted otherwise).
void dry_run(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
             const ReviewResult& review);

}  // namespace ae
