/*
 * Hashes raw value combinations for the index's counts and gathers the members of all shared
 * albums.
 */
#include "engine/library/album_index.h"

namespace ae {

std::size_t RawComboHash::operator()(const RawCombo& c) const {
  std::size_t h = std::hash<std::string>()(c.ext);
  // Multiplying by 31 makes the order of the values count.
  for (const auto& v : c.values) h = h * 31 + std::hash<DbValue>()(v);
  return h;
}

std::unordered_set<std::string_view> shared_album_items(const AlbumIndex& index) {
  // Holds views only, so the index's paths must outlive the set.
  std::unordered_set<std::string_view> items;
  for (const auto& [name, members] : index.shared_albums) items.insert(members.begin(), members.end());
  return items;
}

}  // namespace ae
