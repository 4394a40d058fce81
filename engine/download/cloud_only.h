#pragma once
// The report of photos and videos that the library knows but the phone does not hold. Two kinds:
// those whose original the library marks as kept only in iCloud (optimized storage), which the
// phone downloads again once the user switches on "Download and Keep Originals", and those whose
// file the library names but the phone simply lacks, which that setting cannot bring back.
#include <cstddef>
#include <filesystem>
#include <vector>

#include "engine/download/remote_file.h"
#include "engine/library/album_index.h"

namespace ae {

// Writes the report with each item's albums (in the order of `index.albums`) and why it is not on
// the phone, or removes it in both languages when every item is on the phone. Logs each kind with
// its count, the advice only for the items it can help. Returns the number of items not on the
// phone. With `hidden_left_out` the hidden items are none of its business: the backup leaves them
// out, and their names stay out of its files.
std::size_t report_cloud_only(const std::filesystem::path& out, const AlbumIndex& index,
                              const std::vector<RemoteFile>& remote_files, bool hidden_left_out = false);

}  // namespace ae
