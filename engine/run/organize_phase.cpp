/*
 * Turns the reviewed library into the folder tree: places items from the cache pass by pass, then
 * prunes on request, records the state and sums up. The backup and the dry run share the passes
 * and the prune, and a Placing built with or without a planned tree decides which of the two is
 * running. The passes fill its placed, failed and missing sets and return the folders they aimed
 * at. The prune reads these, so it has to follow the last pass. The saved state is loaded before
 * the first placement and, in a backup, written after the prune.
 */
#include "engine/run/organize_phase.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/backup/current_albums.h"
#include "engine/backup/failed_placements.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/place_asset.h"
#include "engine/backup/placed_set.h"
#include "engine/backup/planned_tree.h"
#include "engine/backup/prune.h"
#include "engine/backup/reconcile.h"
#include "engine/backup/run_mode.h"
#include "engine/backup/state_file.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"
#include "engine/run/backup_layout.h"
#include "engine/run/hidden_placement.h"
#include "engine/run/media_selection.h"
#include "engine/run/placement_counter.h"
#include "engine/run/placing.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// The total counts memberships, not distinct items: a photo in three albums adds three steps. The
// counter is told to close its line in any case, so a library without albums still logs 0/0.
void place_albums(Placing& p) {
  std::size_t total = 0;
  for (const auto& [path, members] : p.index.albums) total += members.size();
  PlacementCounter counter({"アルバム振り分け", "albums"}, total, true);
  for (const auto& [path, members] : p.index.albums) {
    const fs::path folder = p.folders.out / platform::from_utf8(path);
    for (const std::string_view item : members) {
      _check_cancel();
      p.place_member(item, folder);
      counter.step(item);
    }
    p.placement.flush_changed_folders();
  }
  counter.finish();
}

// The shared albums, each into its folder below the shared-albums folder.
void place_shared_albums(Placing& p) {
  const fs::path root = p.folders.out / platform::from_utf8(sp("shared"));
  std::size_t total = 0;
  for (const auto& [name, members] : p.index.shared_albums) total += members.size();
  PlacementCounter counter({"共有アルバム", "shared albums"}, total);
  for (const auto& [name, members] : p.index.shared_albums) {
    const fs::path folder = root / platform::from_utf8(name);
    for (const std::string_view item : members) {
      _check_cancel();
      p.place_member(item, folder);
      counter.step(item);
    }
    p.placement.flush_changed_folders();
  }
  counter.finish();
}

// The unsorted items by date, then the frames that each burst sets aside, in a folder of its own.
std::set<fs::path> place_unsorted(Placing& p) {
  // Collects each folder aimed at, whether or not the placement succeeds, because the prune must
  // look through it either way.
  std::set<fs::path> dirs;
  std::size_t total = p.shown.unsorted.size();
  for (const BurstGroup& burst : p.shown.bursts) total += burst.frames.size();
  PlacementCounter counter({"未分類", "unsorted"}, total);
  for (const std::string_view item : p.shown.unsorted) {
    _check_cancel();
    // An item without an entry in the index's dates passes an absent time, and the layout still
    // gives it a folder.
    const fs::path folder = p.layout.unsorted(p.capture_time(item));
    dirs.insert(folder);
    p.place_member(item, folder);
    counter.step(item);
  }
  for (const BurstGroup& burst : p.shown.bursts) {
    const fs::path folder = p.layout.burst(burst);
    for (const std::string_view frame : burst.frames) {
      _check_cancel();
      // Inserted inside the frame loop, so a burst without frames adds no folder to the set.
      dirs.insert(folder);
      p.place_member(frame, folder);
      counter.step(frame);
    }
  }
  counter.finish();
  return dirs;
}

// The log line comes before the placing, so its number is that of the favourites to place,
// including those that then fail. Failures join the missing items. Without favourites the target
// stays unset, and the folder is not handed to the prune.
void place_favorites(Placing& p, PlacementTargets& targets) {
  log_flat(p, p.shown.favorites.size(), p.layout.names().favorites, {"お気に入り", "Favorites"});
  PlacementCounter counter({"お気に入り", "favorites"}, p.shown.favorites.size());
  for (const std::string_view item : p.shown.favorites) {
    _check_cancel();
    p.place_member(item, p.layout.favorites());
    counter.step(item);
  }
  counter.finish();
  if (!p.shown.favorites.empty()) targets.favorites_dir = p.layout.favorites();
}

// Walks all files rather than the typed ones, so the counter's total is the size of the whole
// index. An item that cannot be placed here is noted as failed, which spares its name in the
// prune, but is not added to the missing items of the summary.
std::set<fs::path> place_media_types(Placing& p, const std::vector<std::string_view>& wanted) {
  std::set<fs::path> dirs;
  if (wanted.empty()) return dirs;
  const std::string root_name = p.layout.names().media;
  std::size_t organized = 0;
  PlacementCounter counter({"種類別", "media types"}, p.index.all_files.size());
  for (const std::string& item : p.index.all_files) {
    _check_cancel();
    // Stepped before the filters below, so that skipped items count too and the counter reaches
    // its total.
    counter.step(item);
    const auto types = p.index.media.find(item);
    if (types == p.index.media.end() || !p.shown.library.contains(item)) continue;
    bool any = false;
    for (const std::string_view type : types->second) {
      if (std::ranges::find(wanted, type) == wanted.end()) continue;
      const auto folder = p.layout.media(type, p.capture_time(item));
      if (!folder) continue;
      dirs.insert(*folder);
      // The placement stands left of the "or" on purpose: the other way round, a first success
      // would short-circuit and skip the item's remaining type folders. An item placed for two
      // types still counts once in the total.
      any = p.place(item, *folder) || any;
    }
    if (any) ++organized;
  }
  counter.finish();
  std::string names;
  for (const std::string_view type : wanted) names += (names.empty() ? "" : ", ") + media_name(type);
  const std::string n = std::to_string(organized);
  if (p.mode() == RunMode::dry_run)
    log(t("   🏷 メディアタイプ別: " + n + " 個を " + root_name + " に整理する予定（" + names + "）",
          "   🏷 By media type: " + n + " items would be organized into " + root_name + " (" + names + ")"));
  else
    log(t("   🏷 メディアタイプ別: " + n + " 個を " + root_name + " に整理（" + names + "）",
          "   🏷 By media type: " + n + " items organized into " + root_name + " (" + names + ")"));
  return dirs;
}

// Album folders, the unsorted and media-type folders used in this run (each in code-point
// order), then the tree roots that an earlier layout may have filled directly. A dry run's are
// where those folders stand before reconciliation's moves.
std::vector<fs::path> managed_folders(const Placing& p, const PlacementTargets& targets) {
  const std::set<fs::path>& unsorted_dirs = targets.unsorted_dirs;
  const std::set<fs::path>& media_dirs = targets.media_dirs;
  std::vector<fs::path> managed;
  // Passes through where(), as do the folders below, so that a dry run looks into an album's
  // present folder and not into one that does not exist yet.
  for (const auto& [path, members] : p.index.albums) managed.push_back(p.where(p.folders.out / platform::from_utf8(path)));
  const fs::path shared_root = p.folders.out / platform::from_utf8(sp("shared"));
  for (const auto& [name, members] : p.index.shared_albums) managed.push_back(p.where(shared_root / platform::from_utf8(name)));
  const auto by_code_point = [](const std::set<fs::path>& dirs) {
    std::vector<fs::path> sorted(dirs.begin(), dirs.end());
    // The set's own order compares native path text, which on Windows is UTF-16. There U+1F600
    // (first unit D83D) sorts before U+FF21; in UTF-8 it begins with F0 and sorts after EF, which
    // is code-point order. Sorting by UTF-8 gives the same order on each platform.
    std::ranges::sort(sorted, {}, [](const fs::path& d) { return platform::utf8(d); });
    return sorted;
  };
  for (const auto* dirs : {&unsorted_dirs, &media_dirs})
    for (const fs::path& d : by_code_point(*dirs)) managed.push_back(p.where(d));
  // An unset target means that the pass was off or had nothing to place, and adds no folder.
  for (const auto& flat : {targets.favorites_dir, targets.hidden_dir})
    if (flat) managed.push_back(p.where(*flat));
  const fs::path media_root = p.layout.media_root();
  std::vector<fs::path> legacy = {p.layout.unsorted_root(), media_root};
  for (const std::string_view type : MEDIA_TYPES) legacy.push_back(media_root / platform::from_utf8(safe(media_name(type))));
  std::error_code ec;
  for (const fs::path& d : legacy)
    if (fs::is_directory(platform::symlink_status(p.where(d), ec))) managed.push_back(p.where(d));
  return managed;
}

// The missing items, each counted once. Without a failed download, the advice to download the
// originals is given only when the library marks some of them as kept in iCloud alone.
void log_summary(const std::unordered_set<std::string_view>& missing, const AlbumIndex& index, std::size_t failed) {
  // The set holds each item once, so a photo absent from three albums is one missing file here.
  if (missing.empty()) return;
  const std::string m = std::to_string(missing.size()), f = std::to_string(failed);
  if (failed > 0) {
    log(t("   ※ " + m + " 個がまだ揃っていません。うち " + f + " 件はダウンロードに失敗しています（保存先の切断など）。",
          "   ※ " + m + " files are missing; " + f + " of them failed to download (e.g. the destination went offline)."));
    log(t("     原因を解消してから、もう一度実行してください。失敗した分だけ再取得します。",
          "     Fix the cause and run again; only the failed files are fetched."));
    return;
  }
  const auto in_icloud = static_cast<std::size_t>(
      std::ranges::count_if(missing, [&](std::string_view item) { return index.not_local.contains(item); }));
  const std::string k = std::to_string(in_icloud);
  // With 10 missing items, 0 marked as kept in iCloud ends here without advice, 10 gives the
  // wording for all of them, and 4 gives the mixed wording that names the 4.
  if (in_icloud == 0) {
    log(t("   ※ " + m + " 個は実体が見つかりませんでした（写真ライブラリにはありますが、iPhone本体にファイルがありません）。",
          "   ※ " + m + " files were not found on the device (the library names them, but they are not on the iPhone)."));
    return;
  }
  if (in_icloud == missing.size())
    log(t("   ※ " + m + " 個は実体が見つかりませんでした（iPhoneの『ストレージを最適化』で本体に無い可能性）。",
          "   ※ " + m + " files were not found on the device (probably iCloud-optimized)."));
  else
    log(t("   ※ " + m + " 個は実体が見つかりませんでした（うち " + k + " 個は『ストレージを最適化』で iCloud にだけあります）。",
          "   ※ " + m + " files were not found on the device (" + k + " of them are iCloud-optimized)."));
  log(t("     設定→写真→『オリジナルをダウンロード』にして時間を置き、もう一度実行してください。",
        "     Set Settings → Photos → \"Download and Keep Originals\", wait, then run again."));
}

// Each album's folder is flushed once its members are placed; the folders of the other passes,
// whose items go to many folders by turns, once the pass ends.
PlacementTargets place_all(Placing& p, const RunOptions& options) {
  place_albums(p);
  place_shared_albums(p);
  PlacementTargets targets;
  targets.unsorted_dirs = place_unsorted(p);
  p.placement.flush_changed_folders();
  const auto media_types = wanted_media_types(options.media_types);
  targets.media_dirs = place_media_types(p, media_types);
  p.placement.flush_changed_folders();
  if (options.favorites) place_favorites(p, targets);
  // The set stays empty unless hidden items get a folder of their own; the withdrawal below runs
  // for each setting and takes the set as the items to keep.
  const auto kept = options.hidden == HiddenItems::folder ? place_hidden(p, targets) : std::unordered_set<std::string_view>{};
  // One flush serves both the favourites and the hidden items placed just above.
  p.placement.flush_changed_folders();
  withdraw_hidden(p, kept, media_types, options.favorites);
  if (options.hidden == HiddenItems::skip) retire_hidden_folder(p);
  return targets;
}

// Call it after the last pass: the placed and failed names it passes on must be complete. When not
// asked for, the result is an empty list, which goes into the saved state like a real one.
std::vector<std::string> prune_if_asked(const Placing& p, const RunOptions& options, const CurrentAlbums& albums,
                                        const StateRecord& prev, const PlacementTargets& targets) {
  if (!options.prune) return {};
  return prune(p.folders.out, albums, prev, p.placed, p.failed, managed_folders(p, targets), p.mode());
}

}  // namespace

void organize_phase(const RunOptions& options, const BackupFolders& folders, const ReviewResult& review,
                    std::size_t failed_downloads, const std::optional<PhoneOwner>& phone) {
  const fs::path& out = folders.out;
  // Checked first, before any folder is moved or any state is read.
  require_cache_folder(folders);
  log(t("[4/4] アルバム別に振り分け中 → ", "[4/4] Organizing into album folders → ") + platform::utf8(out));
  const CurrentAlbums albums = current_albums(review.index);
  StateRecord prev = load_state(out);
  // Recorded in the loaded state, so the owner reaches the disk with the save at the end.
  if (phone) record_phone(prev, *phone);
  // Must precede the placing: once the folders of renamed albums have moved, the passes find the
  // names that are already in them.
  reconcile(out, albums, prev);

  Placing p(options, folders, review);
  const PlacementTargets targets = place_all(p, options);
  // The prune is an argument of the save, so it finishes before the state is written. If it
  // throws, the earlier state file stays.
  save_state(out, albums, prev, prune_if_asked(p, options, albums, prev, targets));
  log(t("\n✅ 完了  → ", "\n✅ Done  → ") + platform::utf8(out));
  // The missing items are views into the review's index, which the caller keeps alive.
  log_summary(p.missing, review.index, failed_downloads);
}

void preview_organize_phase(const RunOptions& options, const BackupFolders& folders, const ReviewResult& review,
                            PlacementPlan& plan) {
  const fs::path& out = folders.out;
  log(t("[4/4] 振り分けの予定（試行のみ・何も変更しません） → ",
        "[4/4] What organizing would do (dry run, nothing is changed) → ") +
      platform::utf8(out));
  const CurrentAlbums albums = current_albums(review.index);
  const StateRecord prev = load_state(out);
  // Maps a folder of the new layout to where it stands today. If "Trip" is to become "Journey",
  // placements aimed at "Journey" are checked in "Trip", so photos already there are not counted
  // as new names. The tree must outlive the Placing, which keeps a pointer to it.
  const PlannedTree tree(out, preview_reconcile(out, albums, prev).moves);

  // Passing the tree is what puts the shared passes into dry-run mode.
  Placing p(options, folders, review, &plan, &tree);
  const PlacementTargets targets = place_all(p, options);
  // Read after the passes, which add to this count through the plan.
  const std::string n = std::to_string(plan.new_names);
  log(t("   新しく置く名前 " + n + " 個", "   would place " + n + " new names"));
  // The returned list is dropped, since a dry run saves no state.
  prune_if_asked(p, options, albums, prev, targets);
  log(t("\n✅ 試行のみ: 出力先とキャッシュには何も変更していません  → ",
        "\n✅ Dry run: nothing was changed in the destination or the cache  → ") +
      platform::utf8(out));
}

}  // namespace ae
