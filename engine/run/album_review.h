#pragma once
// Phase 2 of a run: reading the albums and reporting them.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/album_export.h"
#include "engine/library/album_index.h"

namespace ae {

struct ReviewResult {
  AlbumIndex index;
  // Files that are in no album, in code-point order.
  std::vector<std::string> unsorted;
};

// Reads the albums, logs the count line and the album listing, sends the "counts" event and
// writes the media-type report.
ReviewResult review_albums(const std::filesystem::path& db_path, const RunOptions& options);

}  // namespace ae
