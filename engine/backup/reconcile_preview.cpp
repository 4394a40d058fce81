/*
 * Collects the moves a real run would make, the journal's remainder ahead of the new ones, and
 * logs them in that order.
 */
#include <cstddef>
#include <string>

#include "engine/backup/reconcile.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

void log_would_move(const FolderMove& move) {
  // A move into staging is marked `nothing` and matches neither case, so an album that takes two
  // moves is logged once.
  if (move.shown == FolderMove::Shown::special_folder)
    log(t("   📝 フォルダ名を変更予定: ", "   📝 would rename folder: ") + move.from + " → " + move.to);
  else if (move.shown == FolderMove::Shown::album)
    log(t("   📝 改名/移動予定: ", "   📝 would rename/move: ") + move.was + " → " + move.to);
}

}  // namespace

MovePlan preview_reconcile(const fs::path& out, const CurrentAlbums& albums, const StateRecord& prev) {
  MovePlan all;
  // Moves already made stand at the front: with 5 moves and `done` at 2, the last 3 are taken.
  if (const auto unfinished = peek_move_journal(out))
    all.moves.assign(unfinished->moves.begin() + static_cast<std::ptrdiff_t>(unfinished->done), unfinished->moves.end());
  MovePlan now;
  plan_special_moves(out, prev, now);
  plan_album_moves(out, albums, prev, now);
  all.moves.insert(all.moves.end(), now.moves.begin(), now.moves.end());
  for (const FolderMove& move : all.moves) log_would_move(move);
  return all;
}

}  // namespace ae
