#pragma once
// Checking, from the database copy that the last backup read, that every album, unsorted and
// media-type name it placed still stands as a link to its cached file.
#include <cstddef>
#include <filesystem>

#include "engine/run/backup_folders.h"
#include "engine/run/last_backup.h"
#include "engine/run/verify_findings.h"

namespace ae {

// Works out from `database` (the copy database_to_verify chose), by the same rules as the backup
// (folders, date prefix, collision names, Live Photo movies), where each cached file of its albums,
// unsorted items and media types stands, and adds a finding for each name that is gone or holds
// another file. Items without a cached file were never placed and are not looked for. Returns the
// number of names checked.
std::size_t verify_names(const BackupFolders& folders, const LastBackup& backup, const std::filesystem::path& database,
                         Findings& findings);

}  // namespace ae
