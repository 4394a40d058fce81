#pragma once
// What the placements of phase 4 share: the folders, the library, where its items show, the
// placement with its placed and failed names, and the items that could not be placed.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/album_export.h"
#include "engine/backup/failed_placements.h"
#include "engine/backup/place_asset.h"
#include "engine/backup/placed_set.h"
#include "engine/backup/planned_tree.h"
#include "engine/backup/run_mode.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/run/album_review.h"
#include "engine/run/backup_folders.h"
#include "engine/run/backup_layout.h"

namespace ae {

// What the placements of one run share. A dry run places into the folders as they stand before
// reconciliation's moves (`tree`) and only counts the names it would make (`plan`).
struct Placing {
  Placing(const RunOptions& options, const BackupFolders& f, const ReviewResult& review, PlacementPlan* plan = nullptr,
          const PlannedTree* planned_tree = nullptr)
      : folders(f),
        index(review.index),
        shown(review.shown),
        layout(f.out, special_names()),
        tree(planned_tree),
        // The placed set keeps an item of the same bytes (a shared album's copy) from taking over a
        // name that this run placed, with or without the prune, which reads it too.
        placement(f.cache, f.out, &index.dates, !options.no_date_prefix, &placed, plan,
                  &index.original_names, options.edits == EditedItems::both ? &index.edited : nullptr) {}

  const BackupFolders& folders;
  const AlbumIndex& index;
  const ShownItems& shown;
  BackupLayout layout;
  const PlannedTree* tree;
  PlacedSet placed;
  FailedPlacements failed;  // their names are spared by the prune
  Placement placement;
  // Items of an album or the unsorted tree that could not be placed (above all, not cached), each
  // once however many albums hold it.
  std::unordered_set<std::string_view> missing;

  RunMode mode() const { return tree ? RunMode::dry_run : RunMode::backup; }
  std::filesystem::path where(const std::filesystem::path& folder) const { return tree ? tree->now(folder) : folder; }
  bool place(std::string_view item, const std::filesystem::path& folder) {
    const std::filesystem::path target = where(folder);
    if (placement.place_asset(item, target)) return true;
    failed.add(target, item);
    return false;
  }
  // `item` views an AssetPath of the index.
  void place_member(std::string_view item, const std::filesystem::path& folder) {
    if (!place(item, folder)) missing.insert(item);
  }
  std::optional<double> capture_time(std::string_view item) const {
    const auto it = index.dates.find(item);
    return it == index.dates.end() ? std::nullopt : std::optional(it->second);
  }
};

// The target folders of the unsorted, media-type, favourites and hidden placements, which the
// prune looks through.
struct PlacementTargets {
  std::set<std::filesystem::path> unsorted_dirs, media_dirs;
  std::optional<std::filesystem::path> favorites_dir, hidden_dir;
};

// Logs how many items a flat special folder (favourites, hidden) receives, or would in a dry run.
void log_flat(const Placing& p, std::size_t n, const std::string& folder, const TextPair& what);

}  // namespace ae
