#pragma once
// The placements of one run that found nothing to place (above all a cached file that is missing:
// not downloaded yet, or only in iCloud). The prune leaves the names of such a photo where they
// are: a file is never taken away because its source was missing in this run.
//
// The run fills it beside the placed set: after every place_asset(rel, cache, dst_dir, ...) that
// returns false, failed.add(dst_dir, rel), for album, unsorted and media-type placements alike.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ae {

class FailedPlacements {
 public:
  // `dst_dir` as passed to place_asset; `asset_path` the AssetPath ("/"-separated).
  void add(const std::filesystem::path& dst_dir, std::string_view asset_path);

  // Whether `file` may be a name that an earlier run gave to such an asset in that folder: its
  // name, without extension and without a date prefix ("%Y%m%d_%H%M%S_"), is the asset's file
  // name without extension, or that followed by "_" and anything (the collision names, and the
  // Live Photo movie beside it, which shares the photo's stem).
  bool spares(const std::filesystem::path& file) const;

  bool empty() const { return entries_.empty(); }

 private:
  std::unordered_set<std::string> entries_;  // _pkey of the folder, a NUL, the asset's stem
};

}  // namespace ae
