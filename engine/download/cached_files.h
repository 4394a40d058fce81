#pragma once
// The files that lie in a cache's asset trees (DCIM, the photo folders of PhotoData and the edits' renders in PhotoData/Mutations), by
// AssetPath, found without entering any link.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ae {

struct CachedFile {
  std::string asset;  // "DCIM/...", "PhotoData/CPLAssets/...", with "/" between the segments
  bool is_link = false;
};

// Calls `visit` for every file and link below each asset tree of `cache`, the partial and size
// files of unfinished downloads left out, in the order the folders list them (a large cache's
// files are never all held at once). None from a tree that is not there. Raises
// std::filesystem::filesystem_error when a folder cannot be listed. A large cache on a cold disk
// takes a while: the files found so far are counted on the counter line and in the progress of
// `phase`.
void for_each_cached_file(const std::filesystem::path& cache, std::string_view phase,
                          const std::function<void(CachedFile&&)>& visit);

}  // namespace ae
