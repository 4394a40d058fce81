#pragma once
// Phase 2 of a run: reading the albums and reporting them.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/album_export.h"
#include "engine/library/album_index.h"
#include "engine/library/shown_items.h"

namespace ae {

struct ReviewResult {
  AlbumIndex index;
  // Where the Photos app shows each item; views into `index`.
  ShownItems shown;
};

// Reads the albums, logs the counts as the Photos app shows them and the album listing, sends the
// "counts" event and writes the media-type report.
ReviewResult review_albums(const std::filesystem::path& db_path, const RunOptions& options);

}  // namespace ae
