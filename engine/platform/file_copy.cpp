#include "engine/platform/file_copy.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/crash_hook.h"
#include "engine/platform/final_name.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/win32_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ae::platform {

#ifdef _WIN32

void copy_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Keeps the attributes and the modification time; fails when `to` exists. Written past the
  // system's cache, so that the copy is on the disk when the call returns (a read-only copy could
  // not be opened again to flush it).
  if (!CopyFileExW(long_path(from).c_str(), long_path(to).c_str(), nullptr, nullptr, nullptr,
                   COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_NO_BUFFERING))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), utf8(to));
  count_change();
}

// Call this once `to` is filled: adding or removing entries moves a folder's modification time
// again.
void copy_folder_attributes(const std::filesystem::path& from, const std::filesystem::path& to) {
  const auto raise = [](const std::filesystem::path& p) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), utf8(p));
  };
  const win32::FileHandle source = win32::open_for_attributes(from, true);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!source.valid() || !GetFileInformationByHandle(source.get(), &info)) raise(from);
  const std::wstring name = long_path(to).native();
  {
    // Backup semantics are required to open a folder at all. The null argument of SetFileTime
    // leaves the creation time as it is.
    const win32::FileHandle target(CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!target.valid() || !SetFileTime(target.get(), nullptr, &info.ftLastAccessTime, &info.ftLastWriteTime))
      raise(to);
  }
  constexpr DWORD KEPT = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD kept = info.dwFileAttributes & KEPT;
  // FILE_ATTRIBUTE_NORMAL stands for no attributes, so a plain source also clears hidden or
  // read-only on `to`.
  if (!SetFileAttributesW(name.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)) raise(to);
}

#else

void copy_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without overwrite options the destination is opened with O_EXCL, which also refuses a link.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::none);
  count_change();
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), utf8(from));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::system_error(errno, std::generic_category(), utf8(to));
  flush_file(to);
}

// As on Windows, entries made in `to` afterwards would move its modification time.
void copy_folder_attributes(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::permissions(to, std::filesystem::status(from).permissions());
  std::filesystem::last_write_time(to, std::filesystem::last_write_time(from));
}

#endif

}  // namespace ae::platform
