#pragma once
// The output root and the cache of a backup, made ready before the download.
#include <filesystem>

#include "engine/album_export.h"

namespace ae {

struct BackupFolders {
  std::filesystem::path out;    // the output root, absolute
  std::filesystem::path cache;  // the cache, absolute
};

// The two folders as absolute paths: the cache is the option's, or _cache_DCIM in the output root.
BackupFolders backup_folders(const RunOptions& options);

// Creates the cache, hides a default cache that this run created, warns when the output root and
// the cache lie on different drives, and probes hard links between them. A run that downloads
// nothing needs the cache it organizes from: it is never created empty for such a run.
void prepare_backup_folders(const BackupFolders& folders, const RunOptions& options, bool downloads);

// Phase 4 works only from an existing cache folder: one that was moved or deleted would make every
// placement missing (and, with prune, carry the whole backup into the removed folder). RunAborted
// with an explanation otherwise.
void require_cache_folder(const BackupFolders& folders);

}  // namespace ae
