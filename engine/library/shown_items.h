#pragma once
// Where the Photos app shows each item of the library, which is where a backup places it: hidden
// items only in the Hidden album, favourites also in the Favorites album, of a burst only its picks
// in the library (the other frames apart, one group per burst), the copies in shared albums only
// there, the rest of what no album holds among the unsorted items.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/sorted_views.h"
#include "engine/library/album_index.h"

namespace ae {

// The frames of one burst that the library does not show.
struct BurstGroup {
  std::string name;            // "Burst YYYYMMDD_HHMMSS", distinct among the bursts of its month
  std::optional<double> time;  // capture time of its earliest frame
  // AssetPaths in code-point order: the frames set aside, and those of them that are hidden.
  std::vector<std::string_view> frames, hidden_frames;
};

// Views into the AlbumIndex it was made from, which must outlive it. Lists in code-point order.
struct ShownItems {
  // What the library shows: neither hidden, a burst frame set aside nor a shared album's copy.
  SortedViews library;  // in code-point order
  // Of those, the ones that no album shows.
  std::vector<std::string_view> unsorted;
  std::vector<std::string_view> hidden;
  // Favourites that are not hidden.
  std::vector<std::string_view> favorites;
  std::vector<BurstGroup> bursts;
};

ShownItems shown_items(const AlbumIndex& index);

}  // namespace ae
