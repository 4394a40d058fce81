#include "engine/platform/path_forms.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/frame/unicode.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

#ifdef _WIN32
#include "engine/platform/win32_file.h"
#endif

namespace ae::platform {
namespace fs = std::filesystem;

namespace {

// The system's real-path query for a name that exists.
std::optional<fs::path> real_path(const fs::path& p) {
#ifdef _WIN32
  // std::filesystem on this platform does not follow junctions; the handle's final path does.
  const win32::FileHandle h = win32::open_for_attributes(p, true);
  if (!h.valid()) return std::nullopt;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    const bool fits = n < buf.size();
    buf.resize(n);  // when it did not fit, n is the size needed
    if (fits) break;
  }
  if (buf.starts_with(L"\\\\?\\UNC\\")) return fs::path(L"\\\\" + buf.substr(8));
  if (buf.starts_with(L"\\\\?\\")) return fs::path(buf.substr(4));
  return fs::path(buf);
#else
  std::error_code ec;
  fs::path real = fs::canonical(p, ec);
  if (ec) return std::nullopt;
  return real;
#endif
}

// The path's elements (root name, root directory, names) without the empty one that a trailing
// separator leaves.
std::vector<fs::path> segments(const fs::path& p) {
  std::vector<fs::path> out;
  for (const fs::path& e : p)
    if (!e.empty()) out.push_back(e);
  return out;
}

}  // namespace

#ifdef _WIN32
namespace {

// "\\server\share\..." (not the "\\?\" and "\\.\" forms).
bool is_share(const fs::path& p) {
  const std::wstring& s = p.native();
  const auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return s.size() > 2 && sep(s[0]) && sep(s[1]) && !sep(s[2]) &&
         !((s[2] == L'?' || s[2] == L'.') && (s.size() == 3 || sep(s[3])));
}

// A share path folded as the long form folds it, without its prefix.
fs::path share_form(const fs::path& p) {
  std::wstring s = long_path_form(p.native(), L"");
  s.replace(0, 8, L"\\\\");  // "\\?\UNC\" becomes "\\"
  if (s.ends_with(L'\\')) s.pop_back();
  return fs::path(s);
}

}  // namespace
#endif

fs::path absolute_form(const fs::path& p) {
#ifdef _WIN32
  // This library's std::filesystem takes "\\server\share\x" for "\server\share\x" on the
  // working drive, which would put a backup meant for a network share on the local disk.
  if (is_share(p)) return share_form(p);
#endif
  fs::path abs = (p.empty() ? fs::current_path() : fs::absolute(p)).lexically_normal();
  if (!abs.has_filename() && abs.has_relative_path()) abs = abs.parent_path();
  return abs;
}

fs::path resolved_form(const fs::path& p) {
  const fs::path abs = absolute_form(p);
  // Walk up from the whole path to the longest part that exists and resolves; most paths asked
  // about exist, or all but their last name does.
  std::vector<fs::path> rest;
  for (fs::path existing = abs;; existing = existing.parent_path()) {
    std::error_code ec;
    if (fs::exists(platform::status(existing, ec))) {
      if (std::optional<fs::path> real = real_path(existing)) {
        for (auto it = rest.rbegin(); it != rest.rend(); ++it) *real /= *it;
        return *real;
      }
    }
    if (!existing.has_relative_path()) return abs;
    rest.push_back(existing.filename());
  }
}

std::string case_key(const fs::path& p) { return normcase(utf8(p)); }

bool lies_under(const fs::path& path, const fs::path& root) {
  if (path.is_absolute() != root.is_absolute()) return false;
  const std::vector<fs::path> ps = segments(from_utf8(case_key(path)));
  const std::vector<fs::path> rs = segments(from_utf8(case_key(root)));
  return rs.size() <= ps.size() && std::equal(rs.begin(), rs.end(), ps.begin());
}

std::optional<fs::path> relative_form(const fs::path& path, const fs::path& root) {
  const std::vector<fs::path> ps = segments(absolute_form(path));
  const std::vector<fs::path> rs = segments(absolute_form(root));
  // The first element is the root name (a drive or share on Windows) or the root directory.
  auto key = [](const fs::path& e) { return case_key(e); };
  if (ps.empty() || rs.empty() || key(ps.front()) != key(rs.front())) return std::nullopt;
  std::size_t common = 0;
  while (common < ps.size() && common < rs.size() && key(ps[common]) == key(rs[common])) ++common;
  fs::path rel;
  for (std::size_t i = common; i < rs.size(); ++i) rel /= "..";
  for (std::size_t i = common; i < ps.size(); ++i) rel /= ps[i];
  return rel.empty() ? fs::path(".") : rel;
}

std::string windows_drive_part(std::string_view path) {
  const auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  std::string p(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  if (p.starts_with("\\\\?\\UNC\\")) p = "\\" + p.substr(7);
  else if (p.starts_with("\\\\?\\") || p.starts_with("\\\\.\\")) p = p.substr(4);
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) return unicode::to_upper(p.substr(0, 2));
  if (p.size() < 3 || !is_sep(p[0]) || !is_sep(p[1]) || is_sep(p[2])) return {};
  // \\server\share: up to the separator after the share name.
  const std::size_t server_end = p.find('\\', 2);
  if (server_end == std::string::npos) return unicode::to_upper(p);
  const std::size_t share_end = p.find('\\', server_end + 1);
  return unicode::to_upper(p.substr(0, share_end));
}

std::string drive_part(const fs::path& p) {
#ifdef _WIN32
  return windows_drive_part(utf8(p));
#else
  (void)p;
  return {};
#endif
}

}  // namespace ae::platform
