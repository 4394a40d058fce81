#pragma once
// The one line a run logs when its destination cannot flush folders to the disk (some network
// shares and FAT drives refuse): the backup goes on with what that file system allows.
#include <filesystem>
#include <system_error>

namespace ae {

// Logs the warning for `folder` the first time in a run; later calls log nothing. Call it on the
// engine's thread only.
void warn_folder_not_flushed(const std::filesystem::path& folder, const std::error_code& error);

// Lets the next failure log its line again; run() calls it at its start.
void forget_folder_flush_warning();

}  // namespace ae
