#pragma once
// The files that lie in a cache's asset trees (DCIM, the photo folders of PhotoData and the edits' renders in PhotoData/Mutations), by
// AssetPath, found without entering any link.
#include <filesystem>
#include <string>
#include <vector>

namespace ae {

struct CachedFile {
  std::string asset;  // "DCIM/...", "PhotoData/CPLAssets/...", with "/" between the segments
  bool is_link = false;
};

// Every file and link below each asset tree of `cache`, the partial and size files of unfinished
// downloads left out, in code-point order of their AssetPaths. None from a tree that is not there. Raises
// std::filesystem::filesystem_error when a folder cannot be listed.
std::vector<CachedFile> cached_files(const std::filesystem::path& cache);

}  // namespace ae
