#pragma once
// The trees of the phone's media root where the Photos library keeps the files it names: the
// camera folders in DCIM, the photos that iCloud Photos brought onto the phone in
// PhotoData/CPLAssets/group<N>, and the files of iCloud Shared Albums in
// PhotoData/PhotoCloudSharingData. A path from the database anywhere else is refused.
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ae {

inline constexpr std::string_view DCIM_TREE = "DCIM";
inline constexpr std::array<std::string_view, 3> ASSET_TREES = {DCIM_TREE, "PhotoData/CPLAssets",
                                                                "PhotoData/PhotoCloudSharingData"};

// Whether an AssetPath names a file below one of the asset trees: a plain relative path (the
// cache guard's lexical rules) with at least one segment below the tree's own folder.
bool in_asset_tree(std::string_view rel);

// What the reader keeps of the AssetPaths of the database: the paths in the asset trees. Each
// refused path is logged once, "   ⚠ 写真データベースの不審なパスを無視しました: {path}" /
// "   ⚠ ignored a suspicious path in the Photos database: {path}"; the item is then left out
// of every album, of the files and of the downloads.
class AssetPathFilter {
 public:
  bool keep(const std::string& rel);

 private:
  std::set<std::string> refused_;
};

// The folders outside DCIM that hold files of `asset_paths` (each path's directory), in code-point
// order, each once. DCIM is listed whole; these are listed beside it. Paths outside the asset trees
// give nothing.
std::vector<std::string> folders_outside_dcim(const std::set<std::string>& asset_paths);

}  // namespace ae
