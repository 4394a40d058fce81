/*
 * Walks the cache's asset trees, then the tree of edit renders, and hands the caller one file or
 * link at a time. Each tree's path is first checked segment by segment, and a tree that fails the
 * check is skipped. The walk yields paths relative to the tree, which get the tree's name back in
 * front, pass the filter for resume files and are counted before the caller sees them.
 */
#include "engine/download/cached_files.h"

#include <optional>
#include <vector>

#include "engine/device/partial_file.h"
#include "engine/download/remote_file.h"
#include "engine/frame/running_count.h"
#include "engine/library/asset_trees.h"
#include "engine/library/edit_renders.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t CACHE_WALK_EVERY = 20000;

std::string asset_path(std::string_view tree, const fs::path& relative) {
  std::string asset(tree);
  // Joining by segment gives "/" whatever the platform's own separator: "DCIM" with 100APPLE and
  // IMG_0001.HEIC becomes "DCIM/100APPLE/IMG_0001.HEIC".
  for (const fs::path& segment : relative) asset += "/" + platform::utf8(segment);
  return asset;
}

// The tree's folder in the cache, when it and every folder above it (below the cache) is a plain
// folder: a link there is never entered.
std::optional<fs::path> tree_folder(const fs::path& cache, std::string_view tree) {
  fs::path folder = cache;
  for (const fs::path& segment : platform::from_utf8(tree)) {
    folder /= segment;
    std::error_code ec;
    // The status is that of the entry itself, so a link to a folder fails here, as does a segment
    // that is absent or cannot be examined.
    if (!fs::is_directory(platform::symlink_status(folder, ec))) return std::nullopt;
  }
  return folder;
}

}  // namespace

void for_each_cached_file(const fs::path& cache, std::string_view phase,
                          const std::function<void(CachedFile&&)>& visit) {
  RunningCount found(std::string(phase), {"キャッシュの中を確認中… {n} ファイル", "looking through the cache… {n} files"},
                     CACHE_WALK_EVERY);
  std::vector<std::string_view> trees(ASSET_TREES.begin(), ASSET_TREES.end());
  trees.push_back(MUTATIONS_TREE);
  for (const std::string_view tree : trees) {
    const std::optional<fs::path> root = tree_folder(cache, tree);
    if (!root) continue;
    platform::walk_folder(*root, [&](const fs::path& relative, platform::EntryKind kind) {
      if (kind == platform::EntryKind::folder) return found.beat();
      std::string asset = asset_path(tree, relative);
      if (is_resume_file(asset)) return;
      found.step(asset_name(asset));
      // The name is moved away here, so the counter has to use it first.
      visit({std::move(asset), kind == platform::EntryKind::link});
    });
  }
  found.finish();
}

}  // namespace ae
