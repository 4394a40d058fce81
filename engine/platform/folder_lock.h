#pragma once
// An exclusive lock on a folder, held by one process at a time and released by the system when
// the process ends, however it ends, so that a killed run never blocks the next one.
#include <filesystem>
#include <optional>

namespace ae::platform {

class FolderLock {
 public:
  enum class Outcome { locked, held_elsewhere, unsupported };

  // Tries once, without waiting. `unsupported` (a file system without locks, such as some network
  // shares) leaves the folder unlocked; the caller goes on without the protection.
  static Outcome try_lock(const std::filesystem::path& folder, std::optional<FolderLock>& lock);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
#ifdef _WIN32
  using Native = void*;
  static constexpr Native NONE = nullptr;
#else
  using Native = int;
  static constexpr Native NONE = -1;
#endif
  explicit FolderLock(Native handle) : handle_(handle) {}
  Native handle_ = NONE;
};

#ifdef _WIN32
// On Windows the lock is this file inside the folder, opened without sharing and deleted by the
// system when its handle closes.
inline constexpr const wchar_t* FOLDER_LOCK_FILE = L".album_export.lock";
#endif

}  // namespace ae::platform
