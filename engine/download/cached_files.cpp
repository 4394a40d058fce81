/*
 * Walks a cache's DCIM folder, turns relative paths into AssetPaths and returns the finished files
 * and links sorted by that text.
 */
#include "engine/download/cached_files.h"

#include <algorithm>

#include "engine/platform/file_system.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view DCIM = "DCIM";

// A name ending in ".part.size" does not end in ".part", so it needs its own test.
bool resume_file(std::string_view asset) { return asset.ends_with(".part") || asset.ends_with(".part.size"); }

std::string asset_path(const fs::path& relative) {
  std::string asset(DCIM);
  for (const fs::path& segment : relative) asset += "/" + platform::utf8(segment);
  return asset;
}

}  // namespace

std::vector<CachedFile> cached_files(const fs::path& cache) {
  std::vector<CachedFile> files;
  const fs::path dcim = cache / DCIM;
  std::error_code ec;
  // The status of the name itself counts, so a DCIM that is a link gives an empty list too.
  if (!fs::is_directory(platform::symlink_status(dcim, ec))) return files;
  platform::walk_folder(dcim, [&](const fs::path& relative, platform::EntryKind kind) {
    if (kind == platform::EntryKind::folder) return;
    std::string asset = asset_path(relative);
    if (!resume_file(asset)) files.push_back({std::move(asset), kind == platform::EntryKind::link});
  });
  std::ranges::sort(files, {}, &CachedFile::asset);
  return files;
}

}  // namespace ae
