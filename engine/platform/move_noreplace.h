#pragma once
// Moving a file or folder to a new name without ever replacing what stands there.
#include <filesystem>

namespace ae::platform {

// Moves `from` (a file or a folder, the name itself) to `to` in one step when nothing exists
// under `to`. A name that appears between the caller's test and the move is never replaced: the
// system checks and moves at once where the file system can (renameat2 with RENAME_NOREPLACE,
// MoveFileExW without the replace flag); elsewhere a file goes by hard link and unlink.
// Throws std::system_error with a generic code: EEXIST when `to` is taken, EXDEV when it lies on
// another volume, otherwise the system's own error.
void move_noreplace(const std::filesystem::path& from, const std::filesystem::path& to);

// The fallback of move_noreplace for a file where the file system has no no-replace rename: a
// hard link under `to` (which fails with EEXIST when the name is taken), then `from` unlinked.
// Throws as move_noreplace does.
void move_file_by_link(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ae::platform
