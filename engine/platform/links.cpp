/*
 * Reads link kind, link count and file identity through the system's own calls, with one
 * implementation for Windows and one for POSIX. name_status looks at the name itself, while
 * leads_to_directory and file_id look at what it leads to. Both optional-returning readers keep a
 * missing name apart from a failed read by clearing the error code, and same_file compares two
 * identities built this way.
 */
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
  // No tag is no kind of reparse point Windows makes; Wine shows a host's symbolic link so.
  // Taken for a link, it is never written through.
  if (reparse_tag == TAG_SYMLINK || reparse_tag == 0) return LinkKind::symlink;
  // Attributes 0x410 with the mount-point tag make a junction; 0x400 with the same tag lacks the
  // directory bit and makes no link.
  if (reparse_tag == TAG_MOUNT_POINT && (attributes & ATTR_DIRECTORY) != 0) return LinkKind::junction;
  return LinkKind::none;
}

#ifdef _WIN32
// These tie the portable copies in the header to the system's constants, so a wrong number stops
// the Windows build.
static_assert(ATTR_DIRECTORY == FILE_ATTRIBUTE_DIRECTORY);
static_assert(ATTR_REPARSE_POINT == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(TAG_MOUNT_POINT == IO_REPARSE_TAG_MOUNT_POINT);
static_assert(TAG_SYMLINK == IO_REPARSE_TAG_SYMLINK);

std::optional<NameStatus> name_status(const fs::path& p, std::error_code& ec) {
  const std::optional<win32::NameFacts> facts = win32::read_facts(p, false, ec);
  if (!facts) {
    // A missing file or parent folder is an answer, not an error, so the code is cleared.
    if (ec.value() == ERROR_FILE_NOT_FOUND || ec.value() == ERROR_PATH_NOT_FOUND) ec.clear();
    return std::nullopt;
  }
  return NameStatus{link_kind(facts->tag.FileAttributes, facts->tag.ReparseTag), facts->info.nNumberOfLinks};
}

bool leads_to_directory(const fs::path& p) {
  const win32::FileHandle h = win32::open_for_attributes(p, true);
  BY_HANDLE_FILE_INFORMATION info{};
  return h.valid() && GetFileInformationByHandle(h.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileId> file_id(const fs::path& p, std::error_code& ec) {
  ec.clear();
  const win32::FileHandle h = win32::open_for_attributes(p, true);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
      ec.assign(static_cast<int>(err), std::system_category());
    return std::nullopt;
  }
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 0x100000005.
  return FileId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

#else

std::optional<NameStatus> name_status(const fs::path& p, std::error_code& ec) {
  ec.clear();
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    const int err = errno;
    // Just ENOENT counts as missing; a path that runs through a plain file gives ENOTDIR and is
    // reported as an error.
    if (err != ENOENT) ec.assign(err, std::generic_category());
    return std::nullopt;
  }
  return NameStatus{S_ISLNK(st.st_mode) ? LinkKind::symlink : LinkKind::none, st.st_nlink};
}

bool leads_to_directory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::optional<FileId> file_id(const fs::path& p, std::error_code& ec) {
  ec.clear();
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    const int err = errno;
    if (err != ENOENT) ec.assign(err, std::generic_category());
    return std::nullopt;
  }
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

#endif

// Two missing names are not the same file: the first empty identity already ends the comparison
// with false. The shared error code is cleared at the start of each file_id call.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const std::optional<FileId> ia = file_id(a, ec);
  if (!ia) return false;
  const std::optional<FileId> ib = file_id(b, ec);
  return ib && *ia == *ib;
}

}  // namespace ae::platform
