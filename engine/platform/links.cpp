#include "engine/platform/links.h"

#ifdef _WIN32
#include "engine/platform/win32_file.h"
#else
#include <sys/stat.h>

#include <cerrno>
#endif

namespace ae::platform {
namespace fs = std::filesystem;

LinkKind link_kind(std::uint32_t attributes, std::uint32_t reparse_tag) {
  if ((attributes & ATTR_REPARSE_POINT) == 0) return LinkKind::none;
  if (reparse_tag == TAG_SYMLINK) return LinkKind::symlink;
  if (reparse_tag == TAG_MOUNT_POINT && (attributes & ATTR_DIRECTORY) != 0) return LinkKind::junction;
  return LinkKind::none;
}

#ifdef _WIN32
static_assert(ATTR_DIRECTORY == FILE_ATTRIBUTE_DIRECTORY);
static_assert(ATTR_REPARSE_POINT == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(TAG_MOUNT_POINT == IO_REPARSE_TAG_MOUNT_POINT);
static_assert(TAG_SYMLINK == IO_REPARSE_TAG_SYMLINK);

std::optional<NameStatus> name_status(const fs::path& p, std::error_code& ec) {
  ec.clear();
  const win32::FileHandle h = win32::open_for_attributes(p, false);
  if (!h.valid()) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
      ec.assign(static_cast<int>(err), std::system_category());
    return std::nullopt;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      !GetFileInformationByHandle(h.get(), &info)) {
    ec.assign(static_cast<int>(GetLastError()), std::system_category());
    return std::nullopt;
  }
  return NameStatus{link_kind(tag.FileAttributes, tag.ReparseTag), info.nNumberOfLinks};
}

bool leads_to_directory(const fs::path& p) {
  const win32::FileHandle h = win32::open_for_attributes(p, true);
  BY_HANDLE_FILE_INFORMATION info{};
  return h.valid() && GetFileInformationByHandle(h.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool same_file(const fs::path& a, const fs::path& b) {
  const win32::FileHandle ha = win32::open_for_attributes(a, true);
  const win32::FileHandle hb = win32::open_for_attributes(b, true);
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return ha.valid() && hb.valid() && GetFileInformationByHandle(ha.get(), &ia) &&
         GetFileInformationByHandle(hb.get(), &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

#else

std::optional<NameStatus> name_status(const fs::path& p, std::error_code& ec) {
  ec.clear();
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    const int err = errno;
    if (err != ENOENT) ec.assign(err, std::generic_category());
    return std::nullopt;
  }
  return NameStatus{S_ISLNK(st.st_mode) ? LinkKind::symlink : LinkKind::none, st.st_nlink};
}

bool leads_to_directory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

#endif

}  // namespace ae::platform
