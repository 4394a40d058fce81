#pragma once
// The per-file reads of the library: every file, its capture time, its media types and how the
// Photos app shows it (hidden, favourite, a frame of a burst).
#include <string>
#include <vector>

#include "engine/library/album_index.h"
#include "engine/library/asset_trees.h"
#include "engine/library/schema.h"

namespace ae {

class ReadingProgress;

// Fills all_files, dates, media, raw_combo, hidden, favorites, edited and bursts from the ZASSET rows that
// pass the asset filter (an SQL condition on alias "a", empty or starting with " AND ") and whose
// AssetPath `paths` keeps. Each row read counts in `progress`.
void read_asset_facts(const Database& db, const std::vector<std::string>& plain_tables, const ColumnLister& cols,
                      const std::string& asset_filter, AssetPathFilter& paths, AlbumIndex& index,
                      ReadingProgress& progress);

}  // namespace ae
