/*
 * Gives the program folded names for comparison, the executable's folder, the application data
 * area and UTF-8 conversion in both directions. The functions share no state, and the Windows and
 * POSIX differences stay inside their bodies.
 */
#include "engine/platform/paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/frame/unicode.h"
#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace ae::platform {

std::string normcase(std::string_view name) {
#ifdef _WIN32
  std::string out = unicode::to_lower(name);
  // Going byte by byte is enough in UTF-8, where no multi-byte character contains the code of "/";
  // "C:/Photos" ends as "c:\photos".
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
#else
  return std::string(name);
#endif
}

std::filesystem::path executable_dir() {
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return std::filesystem::path(buf).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// The fallback is the home folder itself, with no subfolder added, and the working directory when
// no home is known either.
std::filesystem::path local_app_data() {
#ifdef _WIN32
  const wchar_t* v = _wgetenv(L"LOCALAPPDATA");
  if (v && *v) return std::filesystem::path(v);
  const wchar_t* home = _wgetenv(L"USERPROFILE");
  if (home && *home) return std::filesystem::path(home);
  return std::filesystem::path(L".");
#else
  const char* v = std::getenv("LOCALAPPDATA");
  if (v && *v) return std::filesystem::path(v);
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return std::filesystem::path(pw->pw_dir);
  return std::filesystem::path(".");
#endif
}

std::string utf8(const std::filesystem::path& p) {
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path from_utf8(std::string_view text) {
  // The char8_t text tells the path its encoding; plain char would be read in the active code page
  // on Windows.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace ae::platform
