#pragma once
// Checking, from the database copy that the last backup read, that every album, unsorted and
// media-type name it placed still stands as a link to its cached file.
#include <cstddef>

#include "engine/run/backup_folders.h"
#include "engine/run/last_backup.h"
#include "engine/run/verify_findings.h"

namespace ae {

// Works out, by the same rules as the backup (folders, date prefix, collision names, Live Photo
// movies), where each cached file of the database's albums, unsorted items and media types stands,
// and adds a finding for each name that is gone or holds another file. Items without a cached file
// were never placed and are not looked for. A database copy that is gone is a finding; one that
// was fetched again since the backup is checked as it is now, with a warning. Returns the number
// of names checked.
std::size_t verify_names(const BackupFolders& folders, const LastBackup& backup, Findings& findings);

}  // namespace ae
