#pragma once
// Phase 3 of a backup (the phone's file listing, the cloud-only report, the download into the
// cache) and the release of the phone that follows it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/album_export.h"
#include "engine/device/device_session.h"
#include "engine/download/remote_file.h"
#include "engine/library/album_index.h"
#include "engine/run/album_review.h"
#include "engine/run/backup_folders.h"

namespace ae {

// Whether this run downloads: it has a phone and was not told to skip the download.
bool downloads(const RunOptions& options);

// The phase-3 line of a run that does not download, naming the option that skipped it.
void log_skipped_download(const RunOptions& options);

// The phone's photo files: all of DCIM, the folders outside it that hold files of the library and
// the renders of the edited items (unless the options keep only the originals);
// the fast rescan option answers cached files from the cache, and the files of hidden items are
// left out when the options leave them out. Waits for a phone that was unplugged and lists again.
std::vector<RemoteFile> list_phone(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                                   const AlbumIndex& index);

// The cached renders (AssetPaths) of the edits that this run backs up whose adjustment time is not
// the one recorded when they were fetched: a new edit, which the download fetches again.
std::vector<std::string> renewed_edits(const RunOptions& options, const BackupFolders& folders, const AlbumIndex& index);

// Lists and downloads every photo file of the phone into the cache, or logs why the phase is
// skipped; then brings every cached file into the cache's integrity record. Returns the number of
// files whose download failed (0 when skipped).
std::size_t download_phase(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                           const ReviewResult& review);

// Closes every connection to the phone and tells the user that the cable may be unplugged; a run
// from a local database has no phone to release.
void release_phone(const RunOptions& options, DeviceSession& session);

}  // namespace ae
