#include "engine/platform/move_noreplace.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/platform/paths.h"
#include "engine/platform/win32_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ae::platform {
namespace {

[[noreturn]] void raise_move_error(int err, const std::filesystem::path& to) {
  throw std::system_error(err, std::generic_category(), utf8(to));
}

}  // namespace

#ifdef _WIN32

void move_noreplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name, and without
  // MOVEFILE_COPY_ALLOWED it refuses another volume instead of copying.
  if (MoveFileExW(win32::long_form(from).c_str(), win32::long_form(to).c_str(), 0)) return;
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) raise_move_error(EEXIST, to);
  if (err == ERROR_NOT_SAME_DEVICE) raise_move_error(EXDEV, to);
  throw std::system_error(static_cast<int>(err), std::system_category(), utf8(to));
}

void move_file_by_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!CreateHardLinkW(win32::long_form(to).c_str(), win32::long_form(from).c_str(), nullptr)) {
    const DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) raise_move_error(EEXIST, to);
    if (err == ERROR_NOT_SAME_DEVICE) raise_move_error(EXDEV, to);
    throw std::system_error(static_cast<int>(err), std::system_category(), utf8(to));
  }
  if (!DeleteFileW(win32::long_form(from).c_str()))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), utf8(from));
}

#else

void move_file_by_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) raise_move_error(errno, to);
  if (::unlink(from.c_str()) != 0) raise_move_error(errno, from);
}

void move_noreplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) raise_move_error(err, to);
#endif
  // No no-replace rename here. A file goes by link and unlink, which the system refuses on a
  // taken name; a folder cannot be hard-linked, so it is renamed after a test, and rename(2)
  // would replace only an empty folder that appeared in between.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) raise_move_error(errno, from);
  if (!S_ISDIR(st.st_mode)) return move_file_by_link(from, to);
  if (::lstat(to.c_str(), &st) == 0) raise_move_error(EEXIST, to);
  if (std::rename(from.c_str(), to.c_str()) != 0) raise_move_error(errno, to);
}

#endif

}  // namespace ae::platform
