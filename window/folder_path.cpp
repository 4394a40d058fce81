/*
 * Normalizes folder paths and tells whether they are complete, by working on the text alone
 * without touching the disk. Both public functions first call split_root, which separates the root
 * from the segments; normalize_folder then folds the segments and joins everything again, while
 * is_full_path looks at the root's form. The style is a parameter, so Windows rules can be applied
 * on any platform.
 */
#include "window/folder_path.h"

#include <vector>

namespace ae::gui {
namespace {

// The pieces are views into path and are valid only as long as its characters are. Empty pieces
// are dropped, which folds repeated and trailing separators.
std::vector<std::string_view> segments_of(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> segments;
  std::size_t from = 0;
  while (from <= path.size()) {
    const auto end = path.find_first_of(separators, from);
    const auto segment = path.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    if (!segment.empty()) segments.push_back(segment);
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return segments;
}

// A path split into its root ("C:\", "\\server\share", "/" or nothing) and the segments after it.
struct Rooted {
  std::string root;
  std::vector<std::string_view> rest;
};

// Roots are written with backslashes on Windows whichever separator came in: "C:/a" gives "C:\"
// and "a", while "C:a" gives "C:" and "a". The double separator is tested before the single one,
// which would otherwise match network paths too.
Rooted split_root(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) {
    const bool absolute = !path.empty() && path.front() == '/';
    return {absolute ? "/" : "", segments_of(path, "/")};
  }
  const auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) {
    const auto rest = segments_of(path, "\\/");
    // A network path: the server and share name belong to the root.
    std::string root = "\\\\";
    // Up to two segments move into the root. With a server alone the root becomes "\\server",
    // which is_full_path then rejects for lack of a share.
    std::size_t taken = 0;
    for (; taken < rest.size() && taken < 2; ++taken) {
      if (taken) root += '\\';
      root += rest[taken];
    }
    return {root, {rest.begin() + static_cast<std::ptrdiff_t>(taken), rest.end()}};
  }
  if (path.size() >= 2 && path[1] == ':') {
    const bool absolute = path.size() >= 3 && is_sep(path[2]);
    return {std::string(path.substr(0, 2)) + (absolute ? "\\" : ""), segments_of(path.substr(2), "\\/")};
  }
  return {!path.empty() && is_sep(path[0]) ? "\\" : "", segments_of(path, "\\/")};
}

}  // namespace

std::string normalize_folder(std::string_view path, PathStyle style) {
  const char separator = style == PathStyle::windows ? '\\' : '/';
  auto [root, rest] = split_root(path, style);
  std::vector<std::string_view> kept;
  for (const auto segment : rest) {
    if (segment == ".") continue;
    if (segment == "..") {
      // A ".." already kept cannot be removed by the next one. The relative "a/../../b" drops "a",
      // keeps the second ".." and ends as "../b" in posix style.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (root.empty()) {
        kept.push_back(segment);  // a relative path keeps what it cannot fold
      }
      continue;
    }
    kept.push_back(segment);
  }
  std::string out = root;
  // A network root has no separator at its end and gets one here, whereas "C:\" and "/" already
  // bring theirs.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // A drive-relative root ("C:") takes no separator after it.
    if (i > 0 || (!out.empty() && out.back() != separator && out.back() != ':')) out += separator;
    out += kept[i];
  }
  return out;
}

bool is_full_path(std::string_view path, PathStyle style) {
  const Rooted rooted = split_root(path, style);
  if (style == PathStyle::posix) return rooted.root == "/";
  // The search starts after the two leading backslashes, so a hit is the one between server and
  // share.
  if (rooted.root.starts_with("\\\\")) return rooted.root.find('\\', 2) != std::string::npos;  // server and share
  // Three characters with a colon second is the "C:\" form; "C:" and "\" are shorter and fail.
  return rooted.root.size() == 3 && rooted.root[1] == ':';
}

}  // namespace ae::gui
