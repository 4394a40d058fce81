#pragma once
// Giving a finished file its final name so that a power cut, a dying battery or a drive pulled
// while the system still holds its writes leaves under that name either what stood there before or
// the whole new file, never a name whose data did not reach the disk. The rule: the file's data
// reaches the disk before the rename, and the rename reaches the disk before anything relies on
// it. On Windows the data goes with FlushFileBuffers and the rename with MoveFileExW and
// MOVEFILE_WRITE_THROUGH; elsewhere the file is flushed, renamed, and its folder flushed.
//
// A file system that cannot flush a folder (some network shares and FAT drives answer with an
// error) keeps what it allows: the run logs one warning line and goes on.
#include <filesystem>
#include <system_error>

#include "engine/platform/local_file.h"

namespace ae::platform {

// Forces the data written through `file` to the disk, closes it, and puts it under `to` with
// rename_over. Raises std::system_error; `to` then keeps what it held.
void put_in_place(LocalFile&& file, const std::filesystem::path& to);

// Whether the caller flushes the folder itself (a queue that flushes it once for several names).
enum class FolderFlush { now, by_caller };

// Renames `from`, whose data is on the disk already, to `to` in one step, replacing a file there,
// and makes the rename durable. Raises std::system_error with the system's own code, so that the
// retry rules see what really happened: on Windows the standard library reports a sharing
// violation (a scanner holding the fresh file) as a generic I/O error, which would end the run
// instead of being waited out.
void rename_over(const std::filesystem::path& from, const std::filesystem::path& to,
                 FolderFlush flush = FolderFlush::now);

#ifndef _WIN32
// Forces a file's data to the disk by its name, for a file that a system call wrote (a copy; on
// Windows copies are written past the cache instead). Raises std::system_error.
void flush_file(const std::filesystem::path& file);
#endif

// Forces the folder's entries (the names made, renamed or removed in it) to the disk; on Windows
// through the folder's own handle, for the names that are not written through as renames are (a
// folder or file created, a name removed). A failure is logged once per run
// (engine/frame/flush_warning.h) and never raised.
void flush_folder(const std::filesystem::path& folder);
// The same, giving the failure to the caller instead; safe on any thread.
std::error_code try_flush_folder(const std::filesystem::path& folder) noexcept;
// After renames into the folder made with FolderFlush::by_caller: try_flush_folder, but nothing
// to do on Windows, where each of them was written through.
std::error_code try_flush_renames(const std::filesystem::path& folder) noexcept;

// Creates the folder and every missing one above it, each one's name flushed in its parent, so
// that a file named inside it later is reachable after a power cut. False when it stood there.
bool create_directories_durably(const std::filesystem::path& folder);

}  // namespace ae::platform
