#pragma once
// Windows file handles for the platform branches that std::filesystem does not serve there
// (links, junctions, link counts, file identity, real paths). Empty elsewhere.
#include "engine/platform/windows_api.h"

#ifdef _WIN32
#include <filesystem>
#include <string>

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

// An absolute path in the form that lifts the classic 260-character limit ("\\?\C:\..." or
// "\\?\UNC\server\share\..."); other paths as they are. That form is taken literally by the
// system, so it is normalized first.
inline std::wstring long_form(const std::filesystem::path& p) {
  if (!p.is_absolute()) return p.native();
  std::wstring s = p.lexically_normal().native();
  if (s.starts_with(L"\\\\?\\") || s.starts_with(L"\\\\.\\")) return s;
  if (s.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + s.substr(2);
  return L"\\\\?\\" + s;
}

// Opens a name for reading its attributes only. Without follow, a link or junction is opened
// itself rather than its target.
inline FileHandle open_for_attributes(const std::filesystem::path& p, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // lets directories be opened too
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return FileHandle(CreateFileW(long_form(p).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr));
}

}  // namespace ae::platform::win32
#endif
