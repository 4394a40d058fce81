#pragma once
#include <cstdint>
#include <string>

namespace ae {

// One file of the phone's listing: its AssetPath ("DCIM/100APPLE/IMG_0001.HEIC") and its size.
struct RemoteFile {
  std::string path;
  std::uint64_t size = 0;
  bool operator==(const RemoteFile&) const = default;
};

}  // namespace ae
