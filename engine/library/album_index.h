#pragma once
// What reading the Photos library yields.
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/frame/ordered_map.h"
#include "engine/frame/sorted_view_map.h"
#include "engine/library/sqlite_db.h"

namespace ae {

// The six raw values that decide an item's media types: ZKIND, ZKINDSUBTYPE, ZPLAYBACKSTYLE,
// ZDEPTHTYPE, ZCAMERACAPTUREDEVICE, and the upper-cased file extension with its dot.
struct RawCombo {
  std::array<DbValue, 5> values;
  std::string ext;
  bool operator==(const RawCombo&) const = default;
};

struct RawComboHash {
  std::size_t operator()(const RawCombo& c) const;
};

// One frame of a burst, and whether the library shows it (a pick or the key photo).
struct BurstFrame {
  std::string_view path;  // AssetPath, a view into all_files
  bool shown = true;
};

// Move-only: the album members, dates, media, original_names, not_local, the flags and the bursts
// are views of the paths held in all_files, each path held once however many albums show it.
struct AlbumIndex {
  AlbumIndex() = default;
  AlbumIndex(AlbumIndex&&) = default;
  AlbumIndex& operator=(AlbumIndex&&) = default;
  AlbumIndex(const AlbumIndex&) = delete;
  AlbumIndex& operator=(const AlbumIndex&) = delete;

  // AlbumPath → members (AssetPaths), in the order each path received its first member.
  OrderedMap<std::string, std::vector<std::string_view>> albums;
  // iCloud Shared Albums: folder name below the shared-albums folder → members, as `albums`.
  OrderedMap<std::string, std::vector<std::string_view>> shared_albums;
  // AssetPath of every photo and video not in the trash.
  std::set<std::string> all_files;
  // AssetPath → capture time (seconds since 1970 at the place of capture).
  SortedViewMap<double> dates;
  // AlbumPath → AlbumKey.
  std::unordered_map<std::string, std::string> album_keys;
  // Folder name below the shared-albums folder → AlbumKey.
  std::unordered_map<std::string, std::string> shared_album_keys;
  // AssetPath → media-type keys in listing order; none for a plain photo.
  SortedViewMap<std::vector<std::string_view>> media;
  // AssetPath → the original file name the library records, for items outside DCIM.
  std::unordered_map<std::string_view, std::string> original_names;
  // Items whose original the library marks as kept only in iCloud (optimized storage).
  std::unordered_set<std::string_view> not_local;
  // AssetPaths that the Photos app shows only in its Hidden album; `albums` leaves them out.
  std::unordered_set<std::string_view> hidden;
  // AlbumPath → its hidden members: the album is the phone's, but shows none of them.
  std::unordered_map<std::string, std::vector<std::string_view>> hidden_members;
  // AssetPaths of the Favorites album (hidden ones included).
  std::unordered_set<std::string_view> favorites;
  // AssetPaths that the Photos app shows edited.
  std::unordered_set<std::string_view> edited;
  // Edited AssetPath → its adjustment time (ZADJUSTMENTTIMESTAMP), where the library has one.
  std::unordered_map<std::string_view, double> edit_times;
  // ZAVALANCHEUUID → the burst's frames in AssetPath order; at least one of them is shown.
  std::map<std::string, std::vector<BurstFrame>> bursts;
  // Count of asset rows per combination of raw values, in first-met order.
  OrderedMap<RawCombo, std::size_t, RawComboHash> raw_combo;
};

// The members of the shared albums: copies from other people's libraries, which go into the
// shared albums' folders only, never into the unsorted tree or the media-type folders.
std::unordered_set<std::string_view> shared_album_items(const AlbumIndex& index);

}  // namespace ae
