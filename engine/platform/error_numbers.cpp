/*
 * Turns a std::error_code into an errno value according to its category. Generic codes already are
 * errno values, system codes are so on POSIX and go through a table on Windows, and codes of other
 * categories give nothing.
 */
#include "engine/platform/error_numbers.h"

#include <cerrno>

#include "engine/platform/windows_api.h"

namespace ae::platform {
namespace {

#ifdef _WIN32
// Not in every SDK's headers.
constexpr int DISK_QUOTA_EXCEEDED = 1295;

std::optional<int> from_windows(int code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case DISK_QUOTA_EXCEEDED:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BUSY:
      return EBUSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      // An unmapped code gives nothing, so callers must expect an empty result for a real failure
      // too, not just for success.
      return std::nullopt;
  }
}
#endif

}  // namespace

std::optional<int> error_number(const std::error_code& ec) {
  if (!ec) return std::nullopt;
  if (ec.category() == std::generic_category()) return ec.value();
  if (ec.category() == std::system_category()) {
#ifdef _WIN32
    return from_windows(ec.value());
#else
    return ec.value();
#endif
  }
  return std::nullopt;
}

}  // namespace ae::platform
