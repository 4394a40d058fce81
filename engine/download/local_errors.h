#pragma once
// Failures on the PC side of a download: which end the run at once, which are waited out, and
// what the user is told.
#include <array>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/frame/errors.h"

namespace ae {

// No space left, read-only file system, disk quota exceeded: retrying cannot help.
#ifdef EDQUOT
inline constexpr std::array<int, 3> FATAL_ERRNOS = {ENOSPC, EROFS, EDQUOT};
#else
// Windows has no EDQUOT; its quota error maps onto ENOSPC.
inline constexpr std::array<int, 2> FATAL_ERRNOS = {ENOSPC, EROFS};
#endif
// Access denied, not permitted, busy, too many open files: scanners and indexers that hold a
// fresh file for a moment.
inline constexpr std::array<int, 4> TRANSIENT_ERRNOS = {EACCES, EPERM, EBUSY, EMFILE};

// Whether the error is an operating-system error with a number in FATAL_ERRNOS, respectively
// TRANSIENT_ERRNOS.
bool _fatal_local(const std::exception& e);
bool _transient_local(const std::exception& e);

// The user's text for a LocalIOError about `path`.
std::string _local_io_message(const std::system_error& e, const std::filesystem::path& path);

// The LocalIOError for an operating-system error about `path`, carrying the error's number.
LocalIOError local_io_error(const std::system_error& e, const std::filesystem::path& path);

}  // namespace ae
