#pragma once
// Confinement of untrusted relative paths (AssetPaths from the database or the device, album and
// special folder paths from a state file) to the root they belong under. A refusal is an empty
// result, never an error: the caller logs and skips the item.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ae {

// Whether an AssetPath is a plain relative path that the cache guard can take: "/"-separated,
// not empty, no backslash or NUL, and no segment that is empty, "." or "..", or that Windows
// reads as something else (a ":", a trailing dot or space, a device name such as CON or LPT1).
bool is_plain_asset_path(std::string_view rel);

// The absolute path of an AssetPath's file inside the cache. `rel` is "/"-separated UTF-8 text;
// it is refused when empty, when it holds a backslash, or when any segment is empty, "." or ".."
// (so a leading, trailing or doubled "/" too), even where the joined path would stay inside. The
// result must lie under the cache both as written and with links followed on both sides, so a
// link inside the cache that leads out is refused while a cache that is itself a link is fine.
// The result is the lexical path, not the resolved one.
std::optional<std::filesystem::path> safe_cache_path(const std::filesystem::path& cache, std::string_view rel);

// safe_cache_path for many AssetPaths of one cache: the links-followed form of the cache, and
// whether each folder's lies under it, are worked out once for the life of the guard, so that a
// file costs one status read of its own name (a file that is itself a link is resolved in full).
class CacheGuard {
 public:
  explicit CacheGuard(std::filesystem::path cache);
  // The same result as safe_cache_path(cache, rel).
  std::optional<std::filesystem::path> path(std::string_view rel);
  // The cache's absolute form joined with the segments of `rel`: the path that path(rel) gave,
  // built again without its checks. Only for an AssetPath that path() has let through.
  std::filesystem::path joined(std::string_view rel) const;

 private:
  // Whether the folder, with links followed, lies under the cache's resolved form.
  bool folder_inside(const std::filesystem::path& folder);

  std::filesystem::path cache_;
  std::optional<std::filesystem::path> abs_cache_, resolved_cache_;
  std::unordered_map<std::filesystem::path::string_type, bool> folders_inside_;
};

// The absolute path of `rel` (UTF-8, in the platform's form) under `root`. Refused when empty,
// drive-qualified (a drive letter, drive-relative or UNC), rooted, or when it leads out of the
// root as written or with links followed. "." and ".." segments are settled lexically; a `rel`
// that leads back to the root itself yields the root.
std::optional<std::filesystem::path> safe_under_root(const std::filesystem::path& root, std::string_view rel);

// As safe_under_root, and refused too when the path itself or any folder between the root and it
// is a link or junction, even one that leads back into the root. The root itself may be one.
std::optional<std::filesystem::path> safe_managed_path(const std::filesystem::path& root, std::string_view rel);

// The comparison key of a path: its absolute form, case-normalized. Two written forms of one path
// give one key (on Windows also when they differ in letter case or separators). Throws
// std::filesystem::filesystem_error only when a relative path meets an unreadable working directory.
std::string _pkey(const std::filesystem::path& path);

}  // namespace ae
