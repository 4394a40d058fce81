#pragma once
// Confinement of untrusted relative paths (AssetPaths from the database or the device, album and
// special folder paths from a state file) to the root they belong under. A refusal is an empty
// result, never an error: the caller logs and skips the item.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ae {

// The absolute path of an AssetPath's file inside the cache. `rel` is "/"-separated UTF-8 text;
// it is refused when empty, when it holds a backslash, or when any segment is empty, "." or ".."
// (so a leading, trailing or doubled "/" too), even where the joined path would stay inside. The
// result must lie under the cache both as written and with links followed on both sides, so a
// link inside the cache that leads out is refused while a cache that is itself a link is fine.
// The result is the lexical path, not the resolved one.
std::optional<std::filesystem::path> safe_cache_path(const std::filesystem::path& cache, std::string_view rel);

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
