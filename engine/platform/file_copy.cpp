#include "engine/platform/file_copy.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/paths.h"
#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ae::platform {

#ifdef _WIN32

void copy_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Keeps the attributes and the modification time; fails when `to` exists.
  if (!CopyFileW(from.c_str(), to.c_str(), TRUE))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), utf8(to));
}

#else

void copy_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without overwrite options the destination is opened with O_EXCL, which also refuses a link.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::none);
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), utf8(from));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::system_error(errno, std::generic_category(), utf8(to));
}

#endif

}  // namespace ae::platform
