#pragma once
// Reading the Photos library into the album index.
#include <filesystem>

#include "engine/library/album_index.h"

namespace ae {

// Reads albums, files, capture times and media types. Ends the run with RunAborted (after writing
// the schema dump) when the schema cannot be understood; database errors on required columns
// propagate as generic errors.
AlbumIndex parse_albums(const std::filesystem::path& db_path);

}  // namespace ae
