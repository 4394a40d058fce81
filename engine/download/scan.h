#pragma once
// Listing every file below the phone's DCIM folder with its size. The full mode asks the phone
// about every entry; the fast mode (a cache given) trusts a file already in the cache and reports
// the cached copy's size without a request, so a changed phone file of the same name goes unseen.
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
};

// The listing of the phone folder `path` and everything below it, depth first, each folder's
// entries in the phone's order. Checks for a stop request at every folder.
std::vector<RemoteFile> scan_remote(AfcClient& afc, const std::string& path,
                                    const std::optional<std::filesystem::path>& cache = std::nullopt,
                                    ScanStats* stats = nullptr);

// The listing of "DCIM", with its log lines and the "counts" event of the total size.
std::vector<RemoteFile> scan_dcim(AfcClient& afc, const std::optional<std::filesystem::path>& cache = std::nullopt);

}  // namespace ae
