/*
 * Gives callers the same file operations on both platforms. On Windows, questions about a name go
 * through win32::read_facts, whose facts or error are translated into the library's results; on
 * POSIX they are passed to std::filesystem. The throwing forms at the end are shared and built on
 * the error_code forms. Successful creations and removals are reported to count_change(), while
 * reads are not.
 */
#include "engine/platform/file_system.h"

#include <chrono>
#include <optional>
#include <vector>

#include "engine/platform/crash_hook.h"

#ifdef _WIN32
#include "engine/platform/links.h"
#include "engine/platform/long_path.h"
#include "engine/platform/win32_file.h"
#endif

namespace ae::platform {
namespace fs = std::filesystem;

namespace {

// The throwing form of a status: only a status that could not be read at all is an error.
fs::file_status or_throw(const fs::path& p, fs::file_status status, const std::error_code& ec) {
  // A missing name sets `ec` as well, so the type decides: not_found is returned as an answer and
  // only none throws.
  if (status.type() == fs::file_type::none) throw fs::filesystem_error("cannot read the status", p, ec);
  return status;
}

}  // namespace

#ifdef _WIN32

namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// An invalid name or an unreachable network path counts as missing too. Such a name gets the
// status not_found, and remove() treats it as nothing to do.
bool is_missing(const std::error_code& ec) {
  switch (ec.value()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return true;
    default:
      return false;
  }
}

fs::file_status status_from(const std::optional<win32::NameFacts>& facts, bool follow, const std::error_code& ec) {
  if (!facts) return fs::file_status(is_missing(ec) ? fs::file_type::not_found : fs::file_type::none);
  const DWORD attributes = facts->tag.FileAttributes;
  // Tested before the directory bit, because a folder link or junction carries that bit too and
  // would otherwise pass for a real folder.
  if (!follow && link_kind(attributes, facts->tag.ReparseTag) != LinkKind::none) return fs::file_status(fs::file_type::symlink);
  // Read-only is the one permission Windows keeps, as the C runtime reports it.
  const fs::perms perms = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? fs::perms(0555) : fs::perms(0777);
  return fs::file_status((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? fs::file_type::directory : fs::file_type::regular,
                         perms);
}

fs::file_status status_of(const fs::path& p, bool follow, std::error_code& ec) {
  const std::optional<win32::NameFacts> facts = win32::read_facts(p, follow, ec);
  return status_from(facts, follow, ec);
}

}  // namespace

fs::file_status status(const fs::path& p, std::error_code& ec) noexcept { return status_of(p, true, ec); }

fs::file_status symlink_status(const fs::path& p, std::error_code& ec) noexcept { return status_of(p, false, ec); }

std::uintmax_t file_size(const fs::path& p, std::error_code& ec) noexcept {
  const std::optional<win32::NameFacts> facts = win32::read_facts(p, true, ec);
  // The facts of a folder were read without error, so the failure has to be set here. For a file
  // the size comes in two 32-bit halves: high 1 and low 0 make 4,294,967,296 bytes.
  if (facts && (facts->info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    ec = std::make_error_code(std::errc::is_a_directory);
  else if (facts)
    return (std::uintmax_t{facts->info.nFileSizeHigh} << 32) | facts->info.nFileSizeLow;
  return static_cast<std::uintmax_t>(-1);
}

fs::file_time_type last_write_time(const fs::path& p, std::error_code& ec) noexcept {
  const std::optional<win32::NameFacts> facts = win32::read_facts(p, true, ec);
  if (!facts) return fs::file_time_type::min();
  // 100-nanosecond ticks since 1601-01-01.
  const FILETIME& ft = facts->info.ftLastWriteTime;
  const auto ticks = static_cast<std::int64_t>((std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime);
  constexpr std::int64_t TICKS_1601_TO_1970 = 116444736000000000;
  // One second after 1970 began is tick 116444736010000000; less the offset that is 10,000,000
  // ticks, times 100 gives 1,000,000,000 nanoseconds. Earlier dates come out negative, hence the
  // signed type.
  const std::chrono::sys_time<std::chrono::nanoseconds> since_1970{std::chrono::nanoseconds((ticks - TICKS_1601_TO_1970) * 100)};
  return std::chrono::time_point_cast<fs::file_time_type::duration>(std::chrono::file_clock::from_sys(since_1970));
}

bool remove(const fs::path& p, std::error_code& ec) noexcept {
  ec.clear();
  const std::wstring name = long_path(p).native();
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    ec = last_error();
    // A name that is already gone is no error: the result is false with `ec` clear. Any other
    // failure keeps its code.
    if (is_missing(ec)) ec.clear();
    return false;
  }
  // A folder link or junction is a folder entry: removing it as a folder leaves its target alone.
  const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(name.c_str())
                                                                    : DeleteFileW(name.c_str());
  // The error is read at once, before another system call can replace it.
  if (!removed) ec = last_error();
  if (removed) count_change();
  return removed;
}

bool create_directory(const fs::path& p) {
  if (CreateDirectoryW(long_path(p).c_str(), nullptr)) {
    count_change();
    return true;
  }
  // Saved before status() runs, whose own system calls could overwrite it. The same code is
  // reported when a file holds the name, so only a folder, or a link to one, gives false; anything
  // else throws.
  const std::error_code ec = last_error();
  std::error_code ignored;
  if (ec.value() == ERROR_ALREADY_EXISTS && fs::is_directory(platform::status(p, ignored))) return false;
  throw fs::filesystem_error("cannot create the folder", p, ec);
}

#else

fs::file_status status(const fs::path& p, std::error_code& ec) noexcept { return fs::status(p, ec); }

fs::file_status symlink_status(const fs::path& p, std::error_code& ec) noexcept { return fs::symlink_status(p, ec); }

std::uintmax_t file_size(const fs::path& p, std::error_code& ec) noexcept { return fs::file_size(p, ec); }

fs::file_time_type last_write_time(const fs::path& p, std::error_code& ec) noexcept {
  return fs::last_write_time(p, ec);
}

bool remove(const fs::path& p, std::error_code& ec) noexcept {
  // False means either that nothing stood there or that the removal failed; only `ec` tells them
  // apart.
  const bool removed = fs::remove(p, ec);
  if (removed) count_change();
  return removed;
}

bool create_directory(const fs::path& p) {
  const bool made = fs::create_directory(p);
  if (made) count_change();
  return made;
}

#endif

fs::file_status status(const fs::path& p) {
  std::error_code ec;
  // The qualified name is needed: with a std::filesystem::path argument, a plain call would also
  // find the library's function of that name and be ambiguous.
  const fs::file_status s = platform::status(p, ec);
  return or_throw(p, s, ec);
}

fs::file_status symlink_status(const fs::path& p) {
  std::error_code ec;
  const fs::file_status s = platform::symlink_status(p, ec);
  return or_throw(p, s, ec);
}

bool remove(const fs::path& p) {
  std::error_code ec;
  const bool removed = platform::remove(p, ec);
  if (ec) throw fs::filesystem_error("cannot remove", p, ec);
  return removed;
}

bool create_directories(const fs::path& p) {
#ifdef _WIN32
  // The folders from the first missing one down, made in order.
  std::vector<fs::path> missing;
  // Walks up until a folder exists. With C:\out present, C:\out\a\b collects b, then a. A status
  // that cannot be read throws before anything is created.
  for (fs::path folder = p.lexically_normal(); !fs::is_directory(platform::status(folder)); folder = folder.parent_path()) {
    // Stops at a drive root or at the end of a relative path, where there is no parent left to
    // try.
    if (!folder.has_relative_path() || folder.parent_path() == folder) break;
    // A path with a trailing separator has no file name; its parent is the same folder without the
    // separator, so it is collected once, in the next round.
    if (folder.has_filename()) missing.push_back(folder);
  }
  // Collected deepest first, so made in reverse: each parent must exist before its child.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) platform::create_directory(*it);
  return !missing.empty();
#else
  const bool made = fs::create_directories(p);
  // One call counts as one change here, however many folders it made.
  if (made) count_change();
  return made;
#endif
}

}  // namespace ae::platform
