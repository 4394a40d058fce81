/*
 * On Windows, reads the folder's attributes and writes them back with one bit added; failure of
 * either step gives false.
 */
#include "engine/backup/hide_folder.h"

#include "engine/platform/long_path.h"
#include "engine/platform/windows_api.h"

namespace ae {

#ifdef _WIN32

bool _hide_folder_only(const std::filesystem::path& path) noexcept {
  const std::wstring name = platform::long_path(path).native();
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // The call sets the whole attribute set, so the bits just read go back in with the new one.
  return SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
}

#else

bool _hide_folder_only(const std::filesystem::path&) noexcept { return false; }

#endif

}  // namespace ae
