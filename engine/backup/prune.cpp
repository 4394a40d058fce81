/*
 * Moves what the run no longer accounts for into the removed folder. prune first hands each
 * recorded album without a current key to Pruner::album_gone, which moves its folder whole, and
 * then has stray_files go through the managed folders file by file. That order matters: a folder
 * already moved away fails the directory test in the second pass and is skipped. Both passes add
 * to one count, which log_summary reports last. A dry run takes the same branches up to the point
 * of moving and logs instead.
 */
#include "engine/backup/prune.h"

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/backup/moves.h"
#include "engine/backup/names_on_disk.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/recorded_paths.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/frame/running_count.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t PRUNE_COUNTER_EVERY = 5000;

// The comparison keys of every current album's folder and of every folder above one, up to the
// output root: a gone album's folder with one of these keys is, or holds, a current album.
std::unordered_set<std::string> folders_holding_albums(const fs::path& out, const CurrentAlbums& albums) {
  std::unordered_set<std::string> keys;
  const std::string root = _pkey(out);
  for (const CurrentAlbum& album : albums) {
    const auto folder = safe_under_root(out, album.path);
    if (!folder) continue;
    // Walks up from the album's folder and stops at the root, which is never entered, or at a key
    // already present, whose parents were entered with it. After "Trips/2024/Rome", the album
    // "Trips/2024/Oslo" adds only its own folder and stops at "Trips/2024".
    for (fs::path p = *folder;; p = p.parent_path()) {
      std::string key = _pkey(p);
      if (key == root || !keys.insert(std::move(key)).second) break;
    }
  }
  return keys;
}

// Holds `placed` and `failed` by reference, so both must outlive it. The removed folder's name is
// read once at construction, so every move and message of the run uses the same one.
class Pruner {
 public:
  Pruner(const fs::path& out, const PlacedSet& placed, const FailedPlacements& failed, RunMode mode)
      : out_(out), removed_(sp("removed")), placed_(placed), failed_(failed), mode_(mode) {}

  void album_gone(const RecordedAlbum& recorded, const std::unordered_set<std::string>& holding_albums) {
    const auto& src = recorded.folder;
    if (!src) return log_suspicious_record(recorded.text);
    // A folder that no longer exists leaves nothing to move. One that holds a current album must
    // stay, since moving it whole would carry that album's files away too.
    if (!fs::is_directory(platform::status(*src)) || holding_albums.contains(_pkey(*src))) return;
    const auto rel = relative_text(*src);
    const auto dst = rel ? safe_managed_path(out_, removed_path(*rel)) : std::nullopt;
    if (!dst) return;
    // A whole album folder counts as one item, however many files it holds. Counting before the
    // mode is tested lets a dry run report it too.
    ++moved_;
    if (mode_ == RunMode::dry_run)
      return log(t("   🗑 アルバム消滅（退避予定） → ", "   🗑 album gone, would move → ") + removed_ + "\\" + *rel);
    _move_merge(*src, *dst);
    log(t("   🗑 アルバム消滅 → ", "   🗑 album gone → ") + removed_ + "\\" + *rel);
  }

  void stray_files(const fs::path& dir) {
    _check_cancel();
    const auto rel = relative_text(dir);
    if (!rel) return;
    // The path is rebuilt from its relative text so that it passes the guard before anything in
    // the folder is read; from here on `folder` is used, not `dir`.
    const auto folder = safe_managed_path(out_, *rel);
    if (!folder || is_linkish(dir)) {
      looked_.break_line();
      log(t("   ⚠ 保存先外を指すフォルダのためスキップしました: ", "   ⚠ skipped a folder pointing outside the destination: ") +
          platform::utf8(dir));
      return;
    }
    if (!fs::is_directory(platform::status(*folder))) return;
    // Resolved at the first unwanted file and kept for the rest, so a folder with nothing to move
    // creates no counterpart under the removed folder. If the guard refuses it, the remaining
    // entries of this folder are left alone.
    std::optional<fs::path> removal;
    for (const fs::path& f : folder_entries(*folder)) {
      _check_cancel();
      looked_.step();
      if (!unwanted(f)) continue;
      if (!removal) {
        removal = safe_managed_path(out_, removed_path(*rel));
        if (!removal) {
          looked_.break_line();
          log(t("   ⚠ 退避先がシンボリックリンク/ジャンクション経由のためスキップしました: ",
                "   ⚠ skipped: the removal folder goes through a symlink/junction: ") +
              *rel);
          return;
        }
        if (mode_ == RunMode::backup) platform::create_directories_durably(*removal);
      }
      ++moved_;
      if (mode_ == RunMode::dry_run) {
        const std::string name = platform::utf8(platform::from_utf8(*rel) / f.filename());
        looked_.break_line();
        log(t("   🗑 退避予定: ", "   🗑 would move: ") + name + " → " + removed_ + "\\" + *rel);
        continue;
      }
      move_without_loss(f, *removal / f.filename());
    }
  }

  void log_summary() {
    // Comes before the early return, so the progress count is finished even when nothing was
    // moved.
    looked_.finish();
    if (moved_ == 0) return;
    const std::string n = std::to_string(moved_);
    if (mode_ == RunMode::dry_run)
      return log(t("   🗑 " + n + " 件を " + removed_ + " に退避する予定です（削除はしません）",
                   "   🗑 " + n + " items would be moved to " + removed_ + " (nothing deleted)"));
    log(t("   🗑 " + n + " 件を " + removed_ + " に退避しました（削除はしていません）",
          "   🗑 " + n + " items moved to " + removed_ + " (nothing deleted)"));
  }

 private:
  std::optional<std::string> relative_text(const fs::path& p) const {
    const auto rel = platform::relative_form(p, out_);
    if (!rel) return std::nullopt;
    return platform::utf8(*rel);
  }

  // Puts `rel` below the removed folder with its subfolders kept, so "Trips/Rome" lands in
  // "Trips/Rome" there. Callers pass the result through safe_managed_path before using it.
  std::string removed_path(const std::string& rel) const {
    return platform::utf8(platform::from_utf8(removed_) / platform::from_utf8(rel));
  }

  // A file the run neither placed nor failed to place here. Links stay, whatever they lead to.
  bool unwanted(const fs::path& f) const {
    std::error_code ec;
    return !is_linkish(f) && fs::is_regular_file(platform::symlink_status(f, ec)) && !placed_.contains(_pkey(f)) &&
           !failed_.spares(f);
  }

  fs::path out_;
  std::string removed_;
  const PlacedSet& placed_;
  const FailedPlacements& failed_;
  RunMode mode_;
  std::size_t moved_ = 0;
  // The entries looked at, with "organize" progress of no known total.
  RunningCount looked_{"organize", {"退避するものを確認 {n} 個", "checking for removed items: {n}"}, PRUNE_COUNTER_EVERY};
};

}  // namespace

std::vector<std::string> prune(const fs::path& out, const CurrentAlbums& albums, const StateRecord& prev,
                               const PlacedSet& placed, const FailedPlacements& failed,
                               const std::vector<fs::path>& managed_dirs, RunMode mode) {
  std::unordered_set<std::string> current;
  for (const CurrentAlbum& album : albums) current.insert(album.key);
  const auto holding_albums = folders_holding_albums(out, albums);

  Pruner pruner(out, placed, failed, mode);
  std::vector<std::string> dropped;
  for (const RecordedAlbum& recorded : recorded_albums(out, prev)) {
    _check_cancel();
    // Albums are matched by key, not by path, so one that was renamed or moved still counts as
    // current.
    if (current.contains(recorded.key)) continue;
    // Recorded before album_gone decides about the folder: the key is dropped even when the folder
    // is missing, suspicious or has to stay.
    dropped.push_back(recorded.key);
    pruner.album_gone(recorded, holding_albums);
  }
  for (const fs::path& dir : managed_dirs) pruner.stray_files(dir);
  pruner.log_summary();
  return dropped;
}

}  // namespace ae
