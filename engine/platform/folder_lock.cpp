#include "engine/platform/folder_lock.h"

#include "engine/platform/long_path.h"
#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ae::platform {

FolderLock::Outcome FolderLock::try_lock(const std::filesystem::path& folder, std::optional<FolderLock>& lock) {
#ifdef _WIN32
  // Directories cannot be opened without sharing (listing them would fail), so a file stands in.
  const HANDLE h = CreateFileW(long_path(folder / FOLDER_LOCK_FILE).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_SHARING_VIOLATION ? Outcome::held_elsewhere : Outcome::unsupported;
  lock.emplace(FolderLock(h));
  return Outcome::locked;
#else
  // The folder itself is locked, so nothing is added to it.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome::unsupported;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Outcome::held_elsewhere : Outcome::unsupported;
  }
  lock.emplace(FolderLock(fd));
  return Outcome::locked;
#endif
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) { other.handle_ = NONE; }

FolderLock::~FolderLock() {
  if (handle_ == NONE) return;
#ifdef _WIN32
  CloseHandle(handle_);
#else
  ::close(handle_);
#endif
}

}  // namespace ae::platform
