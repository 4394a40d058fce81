#pragma once
// The current run's albums as the backup folder's steps take them: each AlbumPath with its
// AlbumKey, in the reader's album order. The reader's key map has no order of its own, and the
// state file, the renames and the prune must see the albums in one stable order on every run.
#include <string>
#include <vector>

#include "engine/library/album_index.h"

namespace ae {

struct CurrentAlbum {
  std::string path;  // AlbumPath, relative to the output root, in the platform's form
  std::string key;   // AlbumKey
};
using CurrentAlbums = std::vector<CurrentAlbum>;

// Every album of `albums` that has a key, in the order of `albums`.
CurrentAlbums current_albums(const AlbumIndex& index);

}  // namespace ae
