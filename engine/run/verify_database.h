#pragma once
// Which Photos database copy a verify reads the placed names from: the one the last backup read,
// and never another phone's.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/run/last_backup.h"

namespace ae {

// The copy to read, for a backup folder that belongs to `owner` (the UDID its state file records,
// if any). A copy fetched again since the backup is read as it is now, after a ⚠ line. None, after
// a ⚠ line that says why, when the copy is gone, is another phone's (by the record or by the
// folder it lies in), or is the copy that every phone shared before copies were kept per phone
// and has changed since: then whose it is cannot be told.
std::optional<std::filesystem::path> database_to_verify(const LastBackup& backup,
                                                        const std::optional<std::string>& owner);

}  // namespace ae
