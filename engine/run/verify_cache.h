#pragma once
// Re-reading every cached file and comparing it with the integrity record.
#include <cstddef>
#include <filesystem>

#include "engine/download/integrity_record.h"
#include "engine/run/verify_findings.h"

namespace ae {

// Hashes every recorded file of the cache and adds a finding for each one that is gone, changed,
// or replaced by a folder or a link (never followed), and for each file or link in the cache's
// DCIM folder that the record does not know. Logs a counter line as it reads and reports progress
// "verify" after every file. Returns the number of files read.
std::size_t verify_cache(const std::filesystem::path& cache, const RecordEntries& entries, Findings& findings);

}  // namespace ae
