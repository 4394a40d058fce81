#pragma once
// The current run's albums as the backup folder's steps take them: each AlbumPath with its
// AlbumKey, in the reader's album order, the user's albums first, then the iCloud Shared Albums.
// The reader's key maps have no order of their own, and the state file, the renames and the prune
// must see the albums in one stable order on every run.
#include <string>
#include <vector>

#include "engine/library/album_index.h"

namespace ae {

struct CurrentAlbum {
  std::string path;  // AlbumPath, relative to the output root, in the platform's form
  std::string key;   // AlbumKey
  // An iCloud Shared Album: its folder is one name below the shared-albums folder, and the state
  // file records that name, which a language switch leaves as it is.
  bool shared = false;
};
using CurrentAlbums = std::vector<CurrentAlbum>;

// Every album of `albums`, then of `shared_albums`, that has a key, in the order of each; the
// shared albums below the shared-albums folder of the current language.
CurrentAlbums current_albums(const AlbumIndex& index);

}  // namespace ae
