#pragma once
// Placing the cached file of an AssetPath (and its Live Photo movie) into one folder: the step
// that phase 4 of a run repeats for every (asset, folder) pair.
//
// For the run, which places some 300,000 pairs per library, make one Placement for phase 4 and
// call its place_asset for every pair, albums first, then the unsorted and the media-type
// folders:
//
//   PlacedSet placed;
//   Placement placement(cache, out, &index.dates, !options.no_date_prefix, &placed);
//   for (const auto& [album, members] : index.albums)
//     for (const std::string& rel : members)
//       if (!placement.place_asset(rel, out / platform::from_utf8(album))) ++missing;
//   ...
//   prune(out, ..., placed, ...);
//
// The Placement keeps, for its life, each target folder's link-guard verdict (the folder is
// judged and created once, not once per file; a refused folder still logs its line for every
// file) and whether each AssetPath has a cached file and which Live Photo movie (guarded, found
// and stamped with the capture time once, however many folders show it; the paths themselves are
// built again for each placement). `dates`, `placed` and the AssetPaths it is given must outlive
// it. Per pair it then costs a few status reads of the target names and one hard link, with hashed
// lookups only. Memory: the placed set, a few dozen bytes per AssetPath and one entry per folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/backup/placed_name.h"
#include "engine/backup/placed_set.h"
#include "engine/backup/run_mode.h"
#include "engine/backup/target_folders.h"
#include "engine/frame/sorted_view_map.h"
#include "engine/platform/links.h"

namespace ae {

// AssetPath → capture time, as the library reader gives it.
using CaptureDates = SortedViewMap<double>;
// The AssetPaths of the items that the Photos app shows edited.
using EditedItemSet = std::unordered_set<std::string_view>;

class Placement {
 public:
  // `cache`: the cache root; `out_root`: the output root (always given by the run; without one a
  // folder is refused when any link stands above it); `dates` and `placed` may be null.
  // `date_prefix`: whether names start with the capture time (the opposite of no-date-prefix).
  // With a `plan` (a dry run) nothing is created, linked or stamped: a file of the plan's incoming
  // set counts as cached, and each name that would be made is counted there (see place).
  // `originals`, when given, names the files outside DCIM by their original names (placed_base).
  // `edited`, when given, names the items whose cached renders are placed beside them.
  Placement(std::filesystem::path cache, std::optional<std::filesystem::path> out_root, const CaptureDates* dates,
            bool date_prefix, PlacedSet* placed, PlacementPlan* plan = nullptr,
            const OriginalNames* originals = nullptr, const EditedItemSet* edited = nullptr);

  // Places the cached file of `rel` into `dst_dir` under its date prefix and placed_base, with its
  // device folder as collision tag, after setting the cached file's access and modification times
  // to its capture time (failures ignored; every placed name shares them). A ".HEIC", ".JPG" or
  // ".JPEG" photo takes its Live Photo movie from the cache along (the first of
  // live_photo_movies that is cached), under the same prefix, stem and tag. An edited item takes
  // its cached renders along (see edit_renders), each under edited_name of the original it shows
  // (the movie's render of the movie), with the same prefix and tag.
  // Every path placed or found in place goes into the placed set.
  //
  // True when the file of `rel` itself now stands in the folder. False, without a message, when it
  // is not in the cache (not downloaded, cloud-only, or an AssetPath refused by the cache guard);
  // false too when its folder was refused (one line logged) or all its names hold other files.
  // The movie's outcome does not change the result: the photo is the item the run counts.
  // Throws on file-system failures (see place).
  bool place_asset(std::string_view rel, const std::filesystem::path& dst_dir);

  // The names that the cached file of `rel` and its movie have in `dst_dir`, as place_asset made
  // them (names that hold other files are not theirs). None in a folder that is not there, is a
  // link or lies outside the output root through one. In a dry run, none for a file not yet cached.
  std::vector<std::filesystem::path> placed_names(std::string_view rel, const std::filesystem::path& dst_dir);
  // Forces the names made and removed since the last call to the disk, one flush per folder they
  // changed; the run calls it as it finishes placing into a folder, or a pass over many.
  void flush_changed_folders() { folders_.flush_changed(); }

 private:
  // The cached file of an AssetPath, when the cache guard lets it through and it exists (or, in a
  // dry run, would be downloaded).
  std::optional<std::filesystem::path> cached(std::string_view rel);
  // Whether `rel` has a cached file, and which of its Live Photo movies the cache holds, looked up (and their times set) on the first call for `rel` and kept for
  // the life of the Placement.
  struct Sources {
    bool file = false;
    int movie = -1;  // its place in live_photo_movies(rel), -1 for none
    unsigned renders = 0;  // bit i: edit_renders(rel)[i] is cached
  };
  // The AssetPaths of the file, its movie and its renders with their names before the date prefix.
  std::vector<std::pair<std::string, std::string>> files_of(std::string_view rel, const Sources& src) const;
  // When `placed` in `dst_dir` shows a render that a new edit of `render` replaced (see
  // EditTimes), it moves to the first free collision name.
  void move_replaced_edit_aside(std::string_view render, const std::filesystem::path& dst_dir,
                                const std::string& placed, std::string_view tag);
  Sources sources(std::string_view rel, const std::optional<double>& ts);
  std::optional<std::filesystem::path> place_cached(const std::filesystem::path& src,
                                                    const std::filesystem::path& dst_dir, std::string_view prefix,
                                                    std::string_view tag, std::string_view name);

  std::optional<double> capture_time(std::string_view rel) const;
  void add_placed_name(const std::filesystem::path& src, const std::filesystem::path& dst_dir, const std::string& placed,
                       std::string_view tag, std::vector<std::filesystem::path>& names);

  CacheGuard cache_;
  std::optional<std::filesystem::path> out_root_;
  const CaptureDates* dates_;
  const OriginalNames* originals_;
  const EditedItemSet* edited_;
  bool date_prefix_;
  PlacedSet* placed_;
  PlacementPlan* plan_;
  TargetFolders folders_;
  std::unordered_map<std::string_view, Sources> sources_;  // by AssetPath
  // Render AssetPath → the identities of the cached renders that new edits replaced.
  std::unordered_map<std::string, std::vector<platform::FileId>> replaced_edits_;
};

// One placement with nothing kept between calls; the same rules as Placement::place_asset.
bool place_asset(std::string_view rel, const std::filesystem::path& cache, const std::filesystem::path& dst_dir,
                 const CaptureDates* dates = nullptr, bool date_prefix = true, PlacedSet* placed = nullptr,
                 const std::optional<std::filesystem::path>& out_root = std::nullopt,
                 const OriginalNames* originals = nullptr);

}  // namespace ae
