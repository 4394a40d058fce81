#pragma once
// The file names that the user knows for the photos kept outside DCIM. iCloud Photos stores those
// files under UUIDs ("AA82F3B1-….JPG"); the library records the name the photo was taken or saved
// under ("IMG_1234.HEIC") in ZADDITIONALASSETATTRIBUTES.ZORIGINALFILENAME.
#include <string>
#include <vector>

#include "engine/library/album_index.h"
#include "engine/library/schema.h"

namespace ae {

// Fills `index.original_names` for the items of `index.all_files` outside DCIM whose original
// file name is recorded and not empty. Files in DCIM keep their own names, so that existing
// backups do not move.
void read_original_names(const Database& db, const std::vector<std::string>& plain_tables, const ColumnLister& cols,
                         const std::string& asset_filter, AlbumIndex& index);

}  // namespace ae
