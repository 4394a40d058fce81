/*
 * Renames one path onto another, replacing a file there, and calls count_change only after the
 * rename has succeeded.
 */
#include "engine/platform/rename_over.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/platform/crash_hook.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/windows_api.h"

namespace ae::platform {

void rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy, which
  // would not be one step.
  if (!MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), utf8(to));
#else
  if (std::rename(from.c_str(), to.c_str()) != 0) throw std::system_error(errno, std::generic_category(), utf8(to));
#endif
  count_change();
}

}  // namespace ae::platform
