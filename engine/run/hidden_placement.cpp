/*
 * Puts hidden items into their own folder and takes their names out of the folders that would show
 * them. place_hidden runs first, since the set it returns decides in withdraw_hidden whether a
 * name elsewhere is deleted or moved into the removed folder. The placing state they share
 * supplies the layout, the index and the run mode; in a dry run names are counted and messages
 * logged, but withdrawal and retirement change nothing on disk.
 */
#include "engine/run/hidden_placement.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "engine/backup/hide_folder.h"
#include "engine/backup/moves.h"
#include "engine/backup/path_guards.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"
#include "engine/run/placement_counter.h"

namespace ae {
namespace fs = std::filesystem;

std::unordered_set<std::string_view> place_hidden(Placing& p, PlacementTargets& targets) {
  const fs::path folder = p.layout.hidden();
  std::error_code ec;
  // Asked before anything is placed, since afterwards the folder could exist through this run's
  // own work. The status is that of the entry itself, so a link of that name counts as existing
  // too.
  const bool existed = fs::exists(platform::symlink_status(folder, ec));
  log_flat(p, p.shown.hidden.size(), p.layout.names().hidden, {"非表示", "Hidden"});
  // The views point into the text behind p.shown.hidden, which must outlive the returned set.
  std::unordered_set<std::string_view> kept;
  PlacementCounter counter({"非表示", "hidden"}, p.shown.hidden.size());
  for (const std::string_view item : p.shown.hidden) {
    _check_cancel();
    if (p.place(item, folder))
      kept.insert(item);
    else
      p.missing.insert(item);
    counter.step(item);
  }
  counter.finish();
  // Without hidden items targets.hidden_dir stays unset and no folder attribute is touched.
  if (p.shown.hidden.empty()) return kept;
  targets.hidden_dir = folder;
  // A folder that was there before keeps its attributes, so one the user chose to unhide stays
  // visible.
  if (!existed && p.mode() == RunMode::backup) _hide_folder_only(folder);
  return kept;
}

namespace {

// Takes a hidden item's names out of one folder: away where the hidden folder holds the item,
// into the removed folder otherwise (hidden items left out, or the item not placed there).
class Withdrawal {
 public:
  Withdrawal(Placing& p, const std::unordered_set<std::string_view>& kept) : p_(p), kept_(kept) {}

  // One item can have several names in a folder, and each is handled by itself. The item's
  // membership in kept_ picks the branch: delete when the hidden folder holds it, move otherwise.
  void names(std::string_view item, const fs::path& folder) {
    for (const fs::path& name : p_.placement.placed_names(item, p_.where(folder))) {
      // Counted before the dry-run exit, so that the preview has a number to show.
      ++count_;
      if (p_.mode() == RunMode::dry_run) continue;
      if (kept_.contains(item)) {
        platform::remove(name);
        emptied_.insert(name.parent_path());
        continue;
      }
      const fs::path& out = p_.folders.out;
      // The folder's place below the output folder is repeated below the removed folder: a name in
      // out/Trip goes to out/<removed>/Trip under the same file name. A folder with no relative
      // form, or a target that safe_managed_path refuses, leaves the name where it is.
      const auto rel = platform::relative_form(folder, out);
      const auto removal =
          rel ? safe_managed_path(out, platform::utf8(platform::from_utf8(p_.layout.names().removed) / *rel)) : std::nullopt;
      if (!removal) continue;
      platform::create_directories_durably(*removal);
      move_without_loss(name, *removal / name.filename());
    }
  }

  // The folders that lost names are flushed once each: a hidden photo's name must not come back
  // into an album folder after a power cut.
  void flush() {
    for (const fs::path& folder : emptied_) platform::flush_folder(folder);
    emptied_.clear();
  }

  void log_count() const {
    if (count_ == 0) return;
    const std::string n = std::to_string(count_);
    if (p_.mode() == RunMode::dry_run)
      return log(t("   非表示にした写真の名前 " + n + " 個をアルバム等から外す予定です",
                   "   " + n + " names of hidden photos would be taken out of the albums and other folders"));
    log(t("   非表示にした写真の名前 " + n + " 個をアルバム等から外しました（写真は失われていません）",
          "   " + n + " names of hidden photos taken out of the albums and other folders (no photo is lost)"));
  }

 private:
  Placing& p_;
  const std::unordered_set<std::string_view>& kept_;
  std::size_t count_ = 0;
  // A set, so a folder that lost many names is flushed once. Only deletions are entered here, not
  // moves into the removed folder.
  std::set<fs::path> emptied_;
};

}  // namespace

void withdraw_hidden(Placing& p, const std::unordered_set<std::string_view>& kept,
                     const std::vector<std::string_view>& media_types, bool favorites) {
  Withdrawal withdrawal(p, kept);
  // The total must match the counter steps below: one per hidden item, one per album membership
  // and one per hidden burst frame. Two hidden items, three memberships and one frame make 6.
  std::size_t total = p.shown.hidden.size();
  for (const auto& [album, members] : p.index.hidden_members) total += members.size();
  for (const BurstGroup& burst : p.shown.bursts) total += burst.hidden_frames.size();
  PlacementCounter counter({"非表示の写真の名前を確認", "checking the names of hidden photos"}, total);
  for (const auto& [album, members] : p.index.hidden_members) {
    const fs::path folder = p.folders.out / platform::from_utf8(album);
    for (const std::string_view item : members) {
      _check_cancel();
      withdrawal.names(item, folder);
      counter.step(item);
    }
  }
  for (const std::string_view item : p.shown.hidden) {
    _check_cancel();
    // Stepped ahead of the lookups, because an item without media types leaves the loop body early
    // and would otherwise go uncounted.
    counter.step(item);
    // The capture time selects the folder in both the unsorted tree and the media-type folders, so
    // the search covers the folder that the layout gives for that time.
    const auto ts = p.capture_time(item);
    withdrawal.names(item, p.layout.unsorted(ts));
    if (favorites && p.index.favorites.contains(item)) withdrawal.names(item, p.layout.favorites());
    const auto types = p.index.media.find(item);
    if (types == p.index.media.end()) continue;
    // An item can have several types; only those in media_types that have a folder in the layout
    // are searched.
    for (const std::string_view type : types->second)
      if (std::ranges::find(media_types, type) != media_types.end())
        if (const auto folder = p.layout.media(type, ts)) withdrawal.names(item, *folder);
  }
  for (const BurstGroup& burst : p.shown.bursts)
    for (const std::string_view frame : burst.hidden_frames) {
      withdrawal.names(frame, p.layout.burst(burst));
      counter.step(frame);
    }
  counter.finish();
  withdrawal.flush();
  withdrawal.log_count();
}

void retire_hidden_folder(const Placing& p) {
  const fs::path& out = p.folders.out;
  const std::string hidden = p.layout.names().hidden, removed = p.layout.names().removed;
  // The check looks at the entry itself: a link in the folder's place is not a directory here and
  // is left alone.
  const fs::path folder = p.where(p.layout.hidden());
  std::error_code ec;
  if (!fs::is_directory(platform::symlink_status(folder, ec))) return;
  const auto src = safe_managed_path(out, hidden);
  const auto dst = safe_managed_path(out, platform::utf8(platform::from_utf8(removed) / platform::from_utf8(hidden)));
  // Both ends must pass before the dry-run message, so the preview announces no move that the
  // guard would refuse.
  if (!src || !dst) return;
  if (p.mode() == RunMode::dry_run)
    return log(t("   🗑 非表示の写真は保存しない設定のため " + hidden + " を " + removed + " に移す予定です",
                 "   🗑 hidden photos are left out: " + hidden + " would move into " + removed));
  _move_merge(*src, *dst);
  log(t("   🗑 非表示の写真は保存しない設定のため " + hidden + " を " + removed + " に移しました（削除はしていません）",
        "   🗑 hidden photos are left out: " + hidden + " moved into " + removed + " (nothing deleted)"));
}


}  // namespace ae
