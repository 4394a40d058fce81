#include "engine/platform/long_path.h"

#include <system_error>
#include <vector>

namespace ae::platform {

namespace {

constexpr std::wstring_view LONG_PREFIX = L"\\\\?\\";
constexpr std::wstring_view LONG_UNC_PREFIX = L"\\\\?\\UNC\\";

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t upper_ascii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// "C:" and what follows.
bool has_drive_letter(std::wstring_view p) {
  return p.size() >= 2 && p[1] == L':' && upper_ascii(p[0]) >= L'A' && upper_ascii(p[0]) <= L'Z';
}

// "\\server\share...".
bool is_share(std::wstring_view p) { return p.size() > 2 && is_separator(p[0]) && is_separator(p[1]); }

// The text up to the next separator; `text` keeps what follows that separator.
std::wstring_view take_segment(std::wstring_view& text) {
  std::size_t end = 0;
  while (end < text.size() && !is_separator(text[end])) ++end;
  const std::wstring_view segment = text.substr(0, end);
  text.remove_prefix(end < text.size() ? end + 1 : end);
  return segment;
}

// An absolute path taken apart: its long-form root ("\\?\C:\" or "\\?\UNC\server\share\") and
// the normalized segments below it.
struct LongPath {
  std::wstring root;
  std::vector<std::wstring> segments;

  // Appends the segments of `rest`: "." and empty ones dropped, ".." taking back the one before.
  void append(std::wstring_view rest) {
    while (!rest.empty()) {
      const std::wstring_view segment = take_segment(rest);
      if (segment.empty() || segment == L".") continue;
      if (segment != L"..") segments.emplace_back(segment);
      else if (!segments.empty()) segments.pop_back();
    }
  }

  std::wstring text() const {
    std::wstring out = root;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (i > 0) out += L'\\';
      out += segments[i];
    }
    return out;
  }
};

LongPath drive_root(wchar_t letter) { return {std::wstring(LONG_PREFIX) + upper_ascii(letter) + L":\\", {}}; }

// An absolute path ("C:\..." or "\\server\share\...", with or without the long prefix) taken
// apart.
LongPath take_absolute(std::wstring_view p) {
  bool share = is_share(p) && !p.starts_with(LONG_PREFIX);
  if (p.starts_with(LONG_UNC_PREFIX)) {
    p.remove_prefix(LONG_UNC_PREFIX.size());
    share = true;
  } else if (p.starts_with(LONG_PREFIX)) {
    p.remove_prefix(LONG_PREFIX.size());
  }
  if (!share && has_drive_letter(p)) {
    LongPath out = drive_root(p[0]);
    out.append(p.substr(2));
    return out;
  }
  while (!p.empty() && is_separator(p.front())) p.remove_prefix(1);
  const std::wstring_view server = take_segment(p);
  const std::wstring_view share_name = take_segment(p);
  LongPath out{std::wstring(LONG_UNC_PREFIX) + std::wstring(server) + L"\\", {}};
  if (!share_name.empty()) out.root += std::wstring(share_name) + L"\\";
  out.append(p);
  return out;
}

}  // namespace

std::wstring long_path_form(std::wstring_view path, std::wstring_view working_dir) {
  if (path.starts_with(LONG_PREFIX) || path.starts_with(L"\\\\.\\")) return std::wstring(path);
  if (is_share(path) || (has_drive_letter(path) && path.size() > 2 && is_separator(path[2])))
    return take_absolute(path).text();
  LongPath out = take_absolute(working_dir);
  if (has_drive_letter(path)) {
    // "D:name" is relative to that drive's own current folder, which only the working drive's is
    // known of; on another drive it is taken from the top.
    const bool working_drive = out.root == drive_root(path[0]).root;
    if (!working_drive) out = drive_root(path[0]);
    path.remove_prefix(2);
  } else if (!path.empty() && is_separator(path.front())) {
    out.segments.clear();  // "\name": from the top of the working drive or share
  }
  out.append(path);
  return out.text();
}

std::filesystem::path long_path(const std::filesystem::path& p) {
#ifdef _WIN32
  std::error_code ec;
  const std::filesystem::path working_dir = p.is_absolute() ? std::filesystem::path() : std::filesystem::current_path(ec);
  if (ec) return p;  // no working folder to put it under: the system gets it as it stands
  return std::filesystem::path(long_path_form(p.native(), working_dir.native()));
#else
  return p;
#endif
}

}  // namespace ae::platform
