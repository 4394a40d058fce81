/*
 * Walks the albums and only looks paths up in the key map, so that map's order never reaches the
 * result.
 */
#include "engine/backup/current_albums.h"

namespace ae {

CurrentAlbums current_albums(const AlbumIndex& index) {
  CurrentAlbums out;
  out.reserve(index.albums.size());
  for (const auto& [path, members] : index.albums) {
    const auto key = index.album_keys.find(path);
    if (key != index.album_keys.end()) out.push_back({path, key->second});
  }
  return out;
}

}  // namespace ae
