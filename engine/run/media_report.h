#pragma once
// The media-type counts of phase 2 and the diagnostics file behind them.
#include <filesystem>
#include "engine/album_export.h"
#include "engine/library/album_index.h"
#include "engine/library/shown_items.h"

namespace ae {

// Logs the count of every media type among the items the library shows (`library`), and writes the
// diagnostics file of every item into the output folder, or into the application data directory
// when there is none.
void report_media_types(const AlbumIndex& index, const SortedViews& library, const RunOptions& options);

// Writes the raw combinations behind the media types, most frequent first.
void write_media_diagnostics(const AlbumIndex& index, const std::filesystem::path& file);

}  // namespace ae
