#pragma once
// The media-type counts of phase 2 and the diagnostics file behind them.
#include <filesystem>

#include "engine/album_export.h"
#include "engine/library/album_index.h"

namespace ae {

// Logs the count of every media type and writes the diagnostics file into the output folder, or
// into the application data directory when there is none.
void report_media_types(const AlbumIndex& index, const RunOptions& options);

// Writes the raw combinations behind the media types, most frequent first.
void write_media_diagnostics(const AlbumIndex& index, const std::filesystem::path& file);

}  // namespace ae
