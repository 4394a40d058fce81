#pragma once
// Which items the library itself marks as kept only in iCloud: with "Optimize iPhone Storage" the
// phone may hold no original of a photo at all, and the database then marks the original
// resource as not local (ZINTERNALRESOURCE.ZLOCALAVAILABILITY -1).
#include <string>
#include <vector>

#include "engine/library/album_index.h"
#include "engine/library/schema.h"

namespace ae {

// Fills `index.not_local` with the items of `index.all_files` whose original resource is marked
// not local (when ZINTERNALRESOURCE records the data-store subtype, only the original's row, subtype
// 1, counts). A library without that table or its columns marks nothing.
void read_local_availability(const Database& db, const std::vector<std::string>& plain_tables, const ColumnLister& cols,
                             const std::string& asset_filter, AlbumIndex& index);

}  // namespace ae
