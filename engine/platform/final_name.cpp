#include "engine/platform/final_name.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/frame/flush_warning.h"
#include "engine/platform/crash_hook.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/win32_file.h"
#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ae::platform {
namespace fs = std::filesystem;

void put_in_place(LocalFile&& file, const fs::path& to) {
  const fs::path from = file.path();
  file.sync();
  file.close();
  rename_over(from, to);
}

void rename_over(const fs::path& from, const fs::path& to, FolderFlush flush) {
#ifdef _WIN32
  (void)flush;
  if (!MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), utf8(to));
  count_change();
#else
  if (std::rename(from.c_str(), to.c_str()) != 0) throw std::system_error(errno, std::generic_category(), utf8(to));
  count_change();
  if (flush == FolderFlush::by_caller) return;
  flush_folder(to.parent_path());
  if (from.parent_path() != to.parent_path()) flush_folder(from.parent_path());
#endif
}

#ifndef _WIN32
void flush_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), utf8(file));
  const int flushed = ::fsync(fd), err = errno;
  ::close(fd);
  if (flushed != 0) throw std::system_error(err, std::generic_category(), utf8(file));
}
#endif

std::error_code try_flush_folder(const fs::path& folder) noexcept {
#ifdef _WIN32
  // A folder's handle, opened for writing with backup semantics, flushes its entries on NTFS.
  const win32::FileHandle h(CreateFileW(long_path(folder.empty() ? fs::path(L".") : folder).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid() || !FlushFileBuffers(h.get())) return {static_cast<int>(GetLastError()), std::system_category()};
  return {};
#else
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  const int flushed = ::fsync(fd), err = errno;
  ::close(fd);
  return flushed == 0 ? std::error_code() : std::error_code(err, std::generic_category());
#endif
}

std::error_code try_flush_renames(const fs::path& folder) noexcept {
#ifdef _WIN32
  (void)folder;  // MoveFileExW wrote each of them through
  return {};
#else
  return try_flush_folder(folder);
#endif
}

void flush_folder(const fs::path& folder) {
  if (const auto error = try_flush_folder(folder)) warn_folder_not_flushed(folder, error);
}

bool create_directories_durably(const fs::path& folder) {
  std::vector<fs::path> missing;  // from the deepest up
  std::error_code ec;
  for (fs::path f = folder; !f.empty() && !fs::is_directory(platform::status(f, ec)); f = f.parent_path()) {
    missing.push_back(f);
    if (f.parent_path() == f) break;
  }
  if (missing.empty()) return false;
  platform::create_directories(folder);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) flush_folder(it->parent_path());
  return true;
}

}  // namespace ae::platform
