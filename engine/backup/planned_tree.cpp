#include "engine/backup/planned_tree.h"

#include <algorithm>
#include <iterator>

#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// Whether `path` is `folder` or lies inside it, segment by segment.
bool starts_with(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::ranges::mismatch(folder, path);
  return f == folder.end();
}

}  // namespace

PlannedTree::PlannedTree(fs::path out, const std::vector<FolderMove>& moves) : out_(std::move(out)) {
  for (auto move = moves.begin(); move != moves.end(); ++move) {
    // A move out of the staging folder carries what an earlier move of the plan put there.
    fs::path origin = platform::from_utf8(move->from);
    for (auto earlier = std::make_reverse_iterator(move); earlier != moves.rend(); ++earlier)
      if (platform::from_utf8(earlier->to) == origin) origin = platform::from_utf8(earlier->from);
    moved_.emplace_back(platform::from_utf8(move->to), std::move(origin));
  }
  // The longest destination first, so that a folder inside a moved one is found by its own move.
  std::ranges::stable_sort(moved_, [](const auto& a, const auto& b) {
    return std::distance(a.first.begin(), a.first.end()) > std::distance(b.first.begin(), b.first.end());
  });
}

fs::path PlannedTree::now(const fs::path& later) const {
  const auto rel = platform::relative_form(later, out_);
  if (!rel) return later;
  for (const auto& [destination, origin] : moved_) {
    if (!starts_with(*rel, destination)) continue;
    fs::path here = out_ / origin;
    for (auto part = std::next(rel->begin(), std::distance(destination.begin(), destination.end())); part != rel->end();
         ++part)
      here /= *part;
    return here;
  }
  return later;
}

}  // namespace ae
