#pragma once
// After a backup that did not end (killed, or the power went while the system still held its
// writes): the files that it put in place last are read back before this run trusts them, since a
// disk that did not keep what it was told to flush would leave such a photo at its full size with
// zeros or old blocks inside, and the download pass, which compares sizes, would never fetch it
// again.
#include <filesystem>

#include "engine/download/integrity_log.h"

namespace ae {

// When the damaged files are fetched again: by the download pass that follows, or, in a backup
// that does not download (--skip-pull, --db), by the next one that does.
enum class Refetch { now, by_next_download };

// Hashes every cached file that the unfinished backup's journal names and compares its size and
// hash with the entry; a file that does not match is removed from the cache, so that no album
// takes it and a download pass fetches it again. Says so in one line; does nothing (and reads
// nothing) after a backup that ended. Every backup that folds the journal into the record calls
// it first: the journal is the only sign of the files to check. Checks the cancel flag per file.
void recheck_after_unfinished_backup(const std::filesystem::path& cache, const IntegrityLog& record, Refetch refetch);

}  // namespace ae
