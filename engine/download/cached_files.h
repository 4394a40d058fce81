#pragma once
// The files that lie in a cache's asset trees (DCIM, the photo folders of PhotoData and the edits' renders in PhotoData/Mutations), by
// AssetPath, found without entering any link.
#include <filesystem>
#include <functional>
#include <string>

namespace ae {

struct CachedFile {
  std::string asset;  // "DCIM/...", "PhotoData/CPLAssets/...", with "/" between the segments
  bool is_link = false;
};

// Calls `visit` for every file and link below each asset tree of `cache`, the partial and size
// files of unfinished downloads left out, in the order the folders list them (a large cache's
// files are never all held at once). None from a tree that is not there. Raises
// std::filesystem::filesystem_error when a folder cannot be listed.
void for_each_cached_file(const std::filesystem::path& cache, const std::function<void(CachedFile&&)>& visit);

}  // namespace ae
