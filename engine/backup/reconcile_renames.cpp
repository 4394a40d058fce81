#include "engine/backup/reconcile.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backup/moves.h"
#include "engine/backup/names_on_disk.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/recorded_paths.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

struct Move {
  std::string key;
  std::string old_path;  // as recorded, or the staging leftover's relative path
  std::string new_path;
  std::optional<fs::path> src;  // the old folder; none for a leftover that waits in staging already
  fs::path target;
};

fs::path staging_folder(const fs::path& staging_root, const std::string& key) {
  return staging_root / platform::from_utf8(safe(key));
}

bool is_plain_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(platform::symlink_status(p, ec));
}

class RenamePlan {
 public:
  RenamePlan(const fs::path& out, const Json& recorded) : out_(out) {
    for (const auto& [key, value] : recorded.items()) recorded_.emplace(key, &value);
    // A staging root that is a link is refused below; here it only must not be looked into.
    if (auto root = safe_managed_path(out, std::string(RENAME_TMP)); root && fs::is_directory(platform::status(*root)))
      leftover_root_ = std::move(root);
  }

  void add(const CurrentAlbum& album) {
    const auto found = recorded_.find(album.key);
    const Json* old = found == recorded_.end() ? nullptr : found->second;
    const std::string old_path = old && old->is_string() ? old->get<std::string>() : std::string();
    std::optional<fs::path> src;
    if (!old_path.empty() && old_path != album.path) {
      src = recorded_album_folder(out_, *old);
      if (!src) return log_suspicious_record(old_path);
      if (!fs::is_directory(platform::status(*src))) src.reset();
    }
    const bool leftover = leftover_root_ && is_plain_folder(staging_folder(*leftover_root_, album.key));
    if (!src && !leftover) return;
    const auto target = safe_managed_path(out_, album.path);
    if (!target) {
      log(t("   ⚠ 移動先がシンボリックリンク/ジャンクション経由のため改名をスキップしました: ",
            "   ⚠ skipped rename: the destination goes through a symlink/junction: ") +
          album.path);
      return;
    }
    const std::string shown =
        src ? old_path : platform::utf8(platform::from_utf8(std::string(RENAME_TMP)) / platform::from_utf8(safe(album.key)));
    moves_.push_back({album.key, shown, album.path, src, *target});
  }

  const std::vector<Move>& moves() const { return moves_; }

 private:
  fs::path out_;
  std::unordered_map<std::string, const Json*> recorded_;
  std::optional<fs::path> leftover_root_;
  std::vector<Move> moves_;
};

void report_leftovers(const fs::path& staging_root) {
  std::error_code ec;
  if (!fs::is_directory(platform::symlink_status(staging_root, ec))) return;
  std::vector<platform::FolderEntry> left;
  try {
    left = platform::list_folder(staging_root);
  } catch (const fs::filesystem_error&) {
    // nothing to report that could be read; the folder stays unless it is empty
  }
  for (const platform::FolderEntry& entry : left)
    log(t("   ⚠ 移動しきれなかったフォルダが ", "   ⚠ a folder is left in ") + std::string(RENAME_TMP) +
        t(" に残っています: ", ": ") + platform::utf8(entry.name));
  platform::remove(staging_root, ec);  // only when empty
}

// A move is complete once nothing of it is left in the staging folder; until then the recorded
// path stays, and the next run finishes the leftover.
void record_if_complete(StateRecord& prev, const Move& move, const fs::path& staged) {
  if (name_taken(staged)) return;
  if (const auto it = prev.albums.find(move.key); it != prev.albums.end()) *it = move.new_path;
}

}  // namespace

void reconcile_renames(const fs::path& out, const CurrentAlbums& albums, StateRecord& prev) {
  RenamePlan plan(out, prev.albums);
  for (const CurrentAlbum& album : albums) plan.add(album);
  if (plan.moves().empty()) return;

  const auto staging_root = safe_managed_path(out, std::string(RENAME_TMP));
  if (!staging_root || is_linkish(*staging_root)) {
    const std::string name(RENAME_TMP);
    log(t("   ⚠ " + name + " がシンボリックリンク/ジャンクションのため改名をスキップしました",
          "   ⚠ skipped renames: " + name + " is a symlink/junction"));
    return;
  }
  platform::create_directories(*staging_root);
  try {
    // Stage 1: every folder leaves its old place before any folder enters its new one.
    for (const Move& move : plan.moves())
      if (move.src) _move_merge(*move.src, staging_folder(*staging_root, move.key));
    for (const Move& move : plan.moves()) {
      if (move.target.has_parent_path()) platform::create_directories(move.target.parent_path());
      const fs::path staged = staging_folder(*staging_root, move.key);
      _move_merge(staged, move.target);
      record_if_complete(prev, move, staged);
      log(t("   📝 改名/移動: ", "   📝 renamed/moved: ") + move.old_path + " → " + move.new_path);
    }
  } catch (...) {
    report_leftovers(*staging_root);
    throw;
  }
  report_leftovers(*staging_root);
}

}  // namespace ae
