#pragma once
// Where the Photos app shows each item of the library, which is where a backup places it: hidden
// items only in the Hidden album, favourites also in the Favorites album, of a burst only its picks
// in the library (the other frames apart, one group per burst), the copies in shared albums only
// there, the rest of what no album holds among the unsorted items.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/library/album_index.h"

namespace ae {

// The frames of one burst that the library does not show.
struct BurstGroup {
  std::string name;            // "Burst YYYYMMDD_HHMMSS", distinct among the bursts of its month
  std::optional<double> time;  // capture time of its earliest frame
  // AssetPaths in code-point order: the frames set aside, and those of them that are hidden.
  std::vector<std::string_view> frames, hidden_frames;
};

// AssetPaths in code-point order, found by binary search: a view each, where a hashed set of a
// large library takes three times the memory.
class SortedItems {
 public:
  void reserve(std::size_t n) { items_.reserve(n); }
  // `item` comes after every item added before it.
  void push_back(std::string_view item) { items_.push_back(item); }
  bool contains(std::string_view item) const { return std::ranges::binary_search(items_, item); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::string_view> items_;
};

// Views into the AlbumIndex it was made from, which must outlive it. Lists in code-point order.
struct ShownItems {
  // What the library shows: neither hidden, a burst frame set aside nor a shared album's copy.
  SortedItems library;
  // Of those, the ones that no album shows.
  std::vector<std::string_view> unsorted;
  std::vector<std::string_view> hidden;
  // Favourites that are not hidden.
  std::vector<std::string_view> favorites;
  std::vector<BurstGroup> bursts;
};

ShownItems shown_items(const AlbumIndex& index);

}  // namespace ae
