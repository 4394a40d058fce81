#pragma once
// Bringing files into the integrity record that were cached before it existed (or whose entries a
// crash cut from the journal): they are read and hashed from the disk once, by the next backup.
#include <filesystem>

#include "engine/download/integrity_log.h"

namespace ae {

// Hashes every file of the cache's DCIM folder that the record has no entry for and adds it,
// logging how many when there are any. Links are left out. Checks the cancel flag per file.
void record_unhashed(const std::filesystem::path& cache, IntegrityLog& record);

}  // namespace ae
