/*
 * Turns a path from the AFC client into a real path inside the phone's folder, or into the status
 * to answer. The text is first reduced to plain segments, then the file system resolves links and
 * the result is compared with real_root, which must have its own links resolved already.
 * link_named confines only the folder and leaves the last segment unresolved.
 */
#include "tools/devsim/confine.h"

#include <algorithm>
#include <system_error>

#include "tools/devsim/afc_status.h"

namespace devsim {
namespace fs = std::filesystem;

namespace {

bool lies_under(const fs::path& p, const fs::path& root) {
  // Compares whole path components, so /sim/phone12 does not lie under /sim/phone1; the root
  // itself counts as inside.
  auto [root_end, p_at] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return root_end == root.end();
}

}  // namespace

std::optional<std::string> relative_form(std::string_view requested) {
  std::string relative;
  size_t start = 0;
  while (start <= requested.size()) {
    size_t end = requested.find('/', start);
    if (end == std::string_view::npos) end = requested.size();
    const std::string_view segment = requested.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return std::nullopt;
    if (!relative.empty()) relative += '/';
    relative += segment;
  }
  return relative;
}

ConfinedPath confine(const fs::path& real_root, std::string_view requested) {
  ConfinedPath out;
  std::optional<std::string> relative = relative_form(requested);
  if (!relative) {
    out.status = AFC_PERM_DENIED;
    return out;
  }
  out.relative = *relative;
  // The relative form has no leading '/', which would make operator/ drop the root; appending an
  // empty one would add a trailing slash.
  const fs::path joined = out.relative.empty() ? real_root : real_root / out.relative;
  std::error_code ec;
  // symlink_status does not follow the last segment, so a dangling link gets past this check and
  // is judged below.
  if (!fs::exists(fs::symlink_status(joined, ec))) {
    out.status = AFC_OBJECT_NOT_FOUND;
    return out;
  }
  fs::path real = fs::canonical(joined, ec);
  if (ec) {
    // A dangling link (here or on the way): if it points outside, say so; otherwise it is not there.
    fs::path target = joined;
    if (fs::is_symlink(joined, ec)) {
      const fs::path link = fs::read_symlink(joined, ec);
      target = link.is_absolute() ? link : joined.parent_path() / link;
    }
    target = fs::weakly_canonical(target, ec);
    out.status = !ec && !lies_under(target, real_root) ? AFC_PERM_DENIED : AFC_OBJECT_NOT_FOUND;
    return out;
  }
  if (!lies_under(real, real_root)) {
    out.status = AFC_PERM_DENIED;
    return out;
  }
  out.real = std::move(real);
  return out;
}

std::optional<fs::path> link_named(const fs::path& real_root, std::string_view requested) {
  const std::optional<std::string> relative = relative_form(requested);
  if (!relative || relative->empty()) return std::nullopt;
  const std::size_t slash = relative->rfind('/');
  const ConfinedPath folder = confine(real_root, slash == std::string::npos ? "" : relative->substr(0, slash));
  if (folder.status != 0) return std::nullopt;
  // Without a slash, npos + 1 wraps to 0, so the whole name is looked up in the root.
  fs::path entry = folder.real / relative->substr(slash + 1);
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(entry, ec))) return std::nullopt;
  return entry;
}

}  // namespace devsim
