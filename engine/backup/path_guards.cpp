#include "engine/backup/path_guards.h"

#include <ranges>
#include <system_error>

#include "engine/frame/names.h"
#include "engine/frame/unicode.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A NUL cannot be part of a name on any platform; the system would cut the path short there.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A name that Windows reads as something else: a ":" names an alternate data stream of another
// file, a device name (CON, LPT1, also with an extension) a device, and trailing dots and spaces
// are dropped. Refused on every platform, so that the cache stays portable.
bool foreign_on_windows(std::string_view segment) {
  if (segment.find(':') != std::string_view::npos || segment.back() == '.' || segment.back() == ' ') return true;
  return is_reserved_device_name(unicode::to_upper(segment.substr(0, segment.find('.'))));
}

// The candidate lies under the root as written, and still does once links on both sides are
// followed: that catches a link inside the root that leads out of it.
bool contained(const fs::path& candidate, const fs::path& abs_root) {
  return platform::lies_under(candidate, abs_root) &&
         platform::lies_under(platform::resolved_form(candidate), platform::resolved_form(abs_root));
}

}  // namespace

bool is_plain_asset_path(std::string_view rel) {
  if (rel.empty() || has_nul(rel) || rel.find('\\') != std::string_view::npos) return false;
  for (const auto piece : std::views::split(rel, '/')) {
    const std::string_view segment(piece.begin(), piece.end());
    if (segment.empty() || segment == "." || segment == ".." || foreign_on_windows(segment)) return false;
  }
  return true;
}

std::optional<fs::path> safe_cache_path(const fs::path& cache, std::string_view rel) {
  return CacheGuard(cache).path(rel);
}

CacheGuard::CacheGuard(fs::path cache) : cache_(std::move(cache)) {}

bool CacheGuard::folder_inside(const fs::path& folder) {
  if (const auto found = folders_inside_.find(folder.native()); found != folders_inside_.end()) return found->second;
  const bool inside = platform::lies_under(platform::resolved_form(folder), *resolved_cache_);
  folders_inside_.emplace(folder.native(), inside);
  return inside;
}

fs::path CacheGuard::joined(std::string_view rel) const {
  fs::path candidate = *abs_cache_;
  for (const auto piece : std::views::split(rel, '/'))
    candidate /= platform::from_utf8(std::string_view(piece.begin(), piece.end()));
  return candidate;
}

std::optional<fs::path> CacheGuard::path(std::string_view rel) {
  if (!is_plain_asset_path(rel)) return std::nullopt;
  try {
    if (!abs_cache_) {
      abs_cache_ = platform::absolute_form(cache_);
      resolved_cache_ = platform::resolved_form(*abs_cache_);
    }
    // Plain names joined to the cache's absolute form: the result is in absolute form already and
    // lies under the cache as written, so only links are left to check.
    const fs::path candidate = joined(rel);
    // A name that is no link lies where its folder's resolved form leads, whether it exists or
    // not; only a link (or junction) has to be followed itself. This catches a link inside the
    // cache that leads out of it; the cache itself may be a link.
    const bool inside = is_linkish(candidate)
                            ? platform::lies_under(platform::resolved_form(candidate), *resolved_cache_)
                            : folder_inside(candidate.parent_path());
    if (!inside) return std::nullopt;
    return candidate;
  } catch (const std::system_error&) {
    return std::nullopt;  // not representable as a path here, or no working directory
  }
}

std::optional<fs::path> safe_under_root(const fs::path& root, std::string_view rel) {
  if (rel.empty() || has_nul(rel)) return std::nullopt;
  try {
    const fs::path rel_path = platform::from_utf8(rel);
    // A drive letter (also "C:name"), a UNC share or a leading separator would replace the root
    // on joining.
    if (rel_path.has_root_path()) return std::nullopt;
    const fs::path abs_root = platform::absolute_form(root);
    fs::path candidate = platform::absolute_form(abs_root / rel_path);
    if (!contained(candidate, abs_root)) return std::nullopt;
    return candidate;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

std::optional<fs::path> safe_managed_path(const fs::path& root, std::string_view rel) {
  std::optional<fs::path> candidate = safe_under_root(root, rel);
  if (!candidate) return std::nullopt;
  try {
    if (has_linkish_ancestor(*candidate, platform::absolute_form(root))) return std::nullopt;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return candidate;
}

std::string _pkey(const fs::path& path) { return platform::case_key(platform::absolute_form(path)); }

}  // namespace ae
