#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/sorted_views.h"

namespace ae {

// One file of the phone's listing: its AssetPath ("DCIM/100APPLE/IMG_0001.HEIC") and its size.
struct RemoteFile {
  std::string path;
  std::uint64_t size = 0;
  bool operator==(const RemoteFile&) const = default;
};

// The AssetPaths of a listing, looked up without a hashed set of them.
inline SortedViews listed_paths(const std::vector<RemoteFile>& files) {
  std::vector<std::string_view> paths;
  paths.reserve(files.size());
  for (const RemoteFile& f : files) paths.push_back(f.path);
  return SortedViews(std::move(paths));
}

// The file name of an AssetPath: its last "/"-separated component.
inline std::string asset_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace ae
