/*
 * Makes a hard link with the system's own call and sorts its error code into an outcome or an
 * exception. Failures that concern the name or the place come back as values, so a caller can
 * choose another way; the rest throw with the path of the new link. A change is counted after
 * success alone.
 */
#include "engine/platform/hard_link.h"

#include <cerrno>
#include <system_error>

#include "engine/platform/crash_hook.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ae::platform {

#ifdef _WIN32

LinkOutcome make_hard_link(const std::filesystem::path& existing, const std::filesystem::path& link) {
  // CreateHardLinkW takes the new name first, the reverse of the POSIX call.
  if (CreateHardLinkW(long_path(link).c_str(), long_path(existing).c_str(), nullptr)) {
    count_change();
    return LinkOutcome::made;
  }
  const DWORD err = GetLastError();
  switch (err) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return LinkOutcome::name_taken;
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_INVALID_FUNCTION:  // FAT and exFAT: no links at all
    case ERROR_NOT_SUPPORTED:
    case ERROR_TOO_MANY_LINKS:
    case ERROR_ACCESS_DENIED:
      return LinkOutcome::impossible;
    default:
      throw std::system_error(static_cast<int>(err), std::system_category(), utf8(link));
  }
}

#else

LinkOutcome make_hard_link(const std::filesystem::path& existing, const std::filesystem::path& link) {
  if (::link(existing.c_str(), link.c_str()) == 0) {
    count_change();
    return LinkOutcome::made;
  }
  // Copied at once, since later calls may overwrite errno.
  const int err = errno;
  switch (err) {
    case EEXIST:
      return LinkOutcome::name_taken;
    case EXDEV:
    case EMLINK:
    case EPERM:  // also what file systems without links (FAT) answer
    case EACCES:
    case ENOTSUP:
      return LinkOutcome::impossible;
    default:
      throw std::system_error(err, std::generic_category(), utf8(link));
  }
}

#endif

}  // namespace ae::platform
