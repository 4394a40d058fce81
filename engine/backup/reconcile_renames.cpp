#include "engine/backup/reconcile.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/backup/path_guards.h"
#include "engine/backup/planned_tree.h"
#include "engine/backup/recorded_paths.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// `old_path` only feeds the log text; whether `from` is set decides if the album gets a move into
// staging.
struct AlbumMove {
  std::string key;
  std::string old_path;  // as recorded, or the staging leftover's relative path
  std::string new_path;
  std::optional<std::string> from;  // the old folder; none for a leftover that waits in staging already
};

// Named by the album's key rather than its path, so a later run can find a leftover from the key
// alone.
std::string staging_name(const std::string& key) {
  return platform::utf8(platform::from_utf8(std::string(RENAME_TMP)) / platform::from_utf8(safe(key)));
}

// Does not follow links, so a link standing in the staging folder is not taken for a leftover.
bool is_plain_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(platform::symlink_status(p, ec));
}

class RenamePlan {
 public:
  // `earlier`: the moves planned before these, which are made first (a language switch moves the
  // shared-albums folder, and the shared albums' folders with it).
  RenamePlan(const fs::path& out, const StateRecord& prev, const std::vector<FolderMove>& earlier)
      : out_(out), earlier_(out, earlier) {
    for (RecordedAlbum& album : recorded_albums(out, prev)) recorded_.emplace(album.key, std::move(album));
    // A staging root that is a link is refused below; here it only must not be looked into.
    if (auto root = safe_managed_path(out, std::string(RENAME_TMP)); root && fs::is_directory(platform::status(*root)))
      leftover_root_ = std::move(root);
  }

  void add(const CurrentAlbum& album) {
    const auto found = recorded_.find(album.key);
    const RecordedAlbum* old = found == recorded_.end() ? nullptr : &found->second;
    std::optional<std::string> from;
    if (old && !old->path.empty() && old->path != album.path) {
      if (!old->folder) return log_suspicious_record(old->path);
      if (fs::is_directory(platform::status(earlier_.now(*old->folder))))
        if (const auto rel = platform::relative_form(*old->folder, out_)) from = platform::utf8(*rel);
    }
    const bool leftover = leftover_root_ && is_plain_folder(*leftover_root_ / platform::from_utf8(safe(album.key)));
    if (!from && !leftover) return;
    if (!safe_managed_path(out_, album.path)) {
      log(t("   ⚠ 移動先がシンボリックリンク/ジャンクション経由のため改名をスキップしました: ",
            "   ⚠ skipped rename: the destination goes through a symlink/junction: ") +
          album.path);
      return;
    }
    moves_.push_back({album.key, from ? old->path : staging_name(album.key), album.path, from});
  }

  const std::vector<AlbumMove>& moves() const { return moves_; }

 private:
  fs::path out_;
  PlannedTree earlier_;
  std::unordered_map<std::string, RecordedAlbum> recorded_;
  std::optional<fs::path> leftover_root_;
  std::vector<AlbumMove> moves_;
};

}  // namespace

void plan_album_moves(const fs::path& out, const CurrentAlbums& albums, const StateRecord& prev, MovePlan& plan) {
  RenamePlan renames(out, prev, plan.moves);
  for (const CurrentAlbum& album : albums) renames.add(album);
  if (renames.moves().empty()) return;

  const auto staging_root = safe_managed_path(out, std::string(RENAME_TMP));
  if (!staging_root || is_linkish(*staging_root)) {
    const std::string name(RENAME_TMP);
    log(t("   ⚠ " + name + " がシンボリックリンク/ジャンクションのため改名をスキップしました",
          "   ⚠ skipped renames: " + name + " is a symlink/junction"));
    return;
  }
  // Stage 1: every folder leaves its old place before any folder enters its new one.
  for (const AlbumMove& move : renames.moves())
    if (move.from) plan.moves.push_back({*move.from, staging_name(move.key), FolderMove::Shown::nothing, {}});
  for (const AlbumMove& move : renames.moves()) {
    plan.moves.push_back({staging_name(move.key), move.new_path, FolderMove::Shown::album, move.old_path});
    plan.arrivals.push_back({move.key, move.new_path, staging_name(move.key)});
  }
}

}  // namespace ae
