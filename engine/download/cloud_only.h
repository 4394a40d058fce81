#pragma once
// The report of photos and videos that the library knows but the phone's DCIM does not hold:
// items kept only in iCloud, which cannot be fetched until the phone downloads them again.
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/download/remote_file.h"
#include "engine/frame/ordered_map.h"

namespace ae {

// Writes the cloud-only report with each item's albums (in the order of `albums`), or removes it in
// both languages when every item is on the phone. Returns the number of cloud-only items.
std::size_t report_cloud_only(const std::filesystem::path& out,
                              const OrderedMap<std::string, std::vector<std::string>>& albums,
                              const std::set<std::string>& all_files, const std::vector<RemoteFile>& remote_files);

}  // namespace ae
