/*
 * Flattens the reader's album index into one list by walking its two album sequences and looking
 * each key up in the matching map, so the maps' own order has no effect.
 */
#include "engine/backup/current_albums.h"

#include "engine/frame/names.h"
#include "engine/platform/paths.h"

namespace ae {

CurrentAlbums current_albums(const AlbumIndex& index) {
  CurrentAlbums out;
  out.reserve(index.albums.size() + index.shared_albums.size());
  for (const auto& [path, members] : index.albums) {
    const auto key = index.album_keys.find(path);
    if (key != index.album_keys.end()) out.push_back({path, key->second});
  }
  const auto shared_root = platform::from_utf8(sp("shared"));
  for (const auto& [name, members] : index.shared_albums) {
    // The key is looked up under the bare name; only the listed path gets the folder in front.
    const auto key = index.shared_album_keys.find(name);
    if (key != index.shared_album_keys.end())
      out.push_back({platform::utf8(shared_root / platform::from_utf8(name)), key->second, true});
  }
  return out;
}

}  // namespace ae
