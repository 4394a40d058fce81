#pragma once
// Listing the phone's photo files with their sizes: the whole DCIM tree, and beside it each folder
// outside DCIM where the library keeps files (iCloud Photos' PhotoData/CPLAssets/group<N>, the
// shared albums' folders in PhotoData/PhotoCloudSharingData, the render folders of edited items in
// PhotoData/Mutations, of which only the renders are listed). The full mode asks the phone about
// every entry; the fast mode (a cache given) trusts a file already in the cache and reports the
// cached copy's size without a request, so a changed phone file of the same name goes unseen.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/device_services.h"
#include "engine/download/remote_file.h"

namespace ae {

struct ScanStats {
  std::uint64_t skipped = 0;  // files taken from the cache without asking the phone
  std::uint64_t listed = 0;   // files listed so far, for the running counter
  std::uint64_t folders = 0;  // folders walked so far
};

// The listing of the phone folder `path` and everything below it, depth first, each folder's
// entries in the phone's order. Checks for a stop request at every folder.
std::vector<RemoteFile> scan_remote(AfcClient& afc, const std::string& path,
                                    const std::optional<std::filesystem::path>& cache = std::nullopt,
                                    ScanStats* stats = nullptr);

// The listing of "DCIM", then the files (not the subfolders) of each folder of `outside_dcim` in
// its order, with the log lines, a running count of the files and folders so far (with "scan"
// progress) every LISTING_COUNTER_EVERY files and every two seconds, and the "counts" event of the
// total size. A folder that is not on the phone gives nothing. `known`: files that the fast mode
// takes from the cache without listing their folders (the renders of edits that did not change),
// counted among those skipped and listed last.
std::vector<RemoteFile> list_phone_files(AfcClient& afc, const std::vector<std::string>& outside_dcim = {},
                                         const std::optional<std::filesystem::path>& cache = std::nullopt,
                                         const std::vector<RemoteFile>& known = {});

inline constexpr std::uint64_t LISTING_COUNTER_EVERY = 1000;

}  // namespace ae
