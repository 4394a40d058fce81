#pragma once
// Windows file handles for the platform branches that std::filesystem does not serve there
// (links, junctions, link counts, file identity, real paths). Empty elsewhere.
#include "engine/platform/windows_api.h"

#ifdef _WIN32
#include <filesystem>

#include "engine/platform/long_path.h"

namespace ae::platform::win32 {

// An open file handle, closed when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// Opens a name for reading its attributes only. Without follow, a link or junction is opened
// itself rather than its target.
inline FileHandle open_for_attributes(const std::filesystem::path& p, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // lets directories be opened too
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return FileHandle(CreateFileW(long_path(p).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr));
}

}  // namespace ae::platform::win32
#endif
