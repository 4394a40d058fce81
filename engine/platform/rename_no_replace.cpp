#include "engine/platform/rename_no_replace.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/platform/crash_hook.h"
#include "engine/platform/final_name.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ae::platform {

#ifdef _WIN32

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    count_change();
    return true;
  }
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
  throw std::system_error(static_cast<int>(err), std::system_category(), utf8(to));
}

#else

namespace {

[[noreturn]] void raise(int err, const std::filesystem::path& to) {
  throw std::system_error(err, std::generic_category(), utf8(to));
}

// Errors other than ENOENT count as taken, so a name that cannot be examined is never renamed
// over. lstat makes a dangling link count too.
bool name_exists(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

// For file systems whose rename cannot refuse to replace: a second name is refused by the system
// when taken, so only a folder (which cannot be linked) relies on a test just before.
bool move_by_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    count_change();
    // From here both names lead to the same file; if the unlink fails, both remain and the error
    // names `from`.
    if (::unlink(from.c_str()) != 0) raise(errno, from);
    count_change();
    return true;
  }
  const int err = errno;
  if (err == EEXIST) return false;
  // These codes mean that no link can be made here, as for a folder or a file at its link limit;
  // other errors end the move.
  if (err != EPERM && err != ENOTSUP && err != EMLINK) raise(err, to);
  if (name_exists(to)) return false;
  if (std::rename(from.c_str(), to.c_str()) != 0) raise(errno, to);
  count_change();
  return true;
}

// Both folders' entries on the disk: the new name, and the old one gone.
bool flushed(const std::filesystem::path& from, const std::filesystem::path& to) {
  flush_folder(to.parent_path());
  if (from.parent_path() != to.parent_path()) flush_folder(from.parent_path());
  return true;
}

bool moved(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    count_change();
    return true;
  }
  const int err = errno;
  if (err == EEXIST) return false;
  if (err != EINVAL && err != ENOSYS) raise(err, to);
  return move_by_link(from, to);
}

}  // namespace

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return moved(from, to) && flushed(from, to);
}

#endif

}  // namespace ae::platform
