#pragma once
// Windows file handles for the platform branches that std::filesystem does not serve there
// (links, junctions, link counts, file identity, real paths). Empty elsewhere.
#include "engine/platform/windows_api.h"

#ifdef _WIN32
#include <filesystem>
#include <optional>
#include <system_error>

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

// What a handle opened on a name tells: its attributes with the reparse tag, and the by-handle
// information (size, times, link count, file identity).
struct NameFacts {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  BY_HANDLE_FILE_INFORMATION info{};
};

// The facts of the name (following: of what it leads to), or nothing with the system's error.
inline std::optional<NameFacts> read_facts(const std::filesystem::path& p, bool follow, std::error_code& ec) {
  ec.clear();
  const FileHandle h = open_for_attributes(p, follow);
  NameFacts facts;
  if (h.valid() && GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &facts.tag, sizeof facts.tag) &&
      GetFileInformationByHandle(h.get(), &facts.info))
    return facts;
  ec.assign(static_cast<int>(GetLastError()), std::system_category());
  return std::nullopt;
}

}  // namespace ae::platform::win32
#endif
