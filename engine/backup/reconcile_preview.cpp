#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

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
  // The backup plans anew from the records that finishing the journal leaves, not from the old
  // ones, which would plan the journal's moves a second time.
  StateRecord after_journal = prev;
  if (const auto unfinished = peek_move_journal(out)) {
    all.moves.assign(unfinished->moves.begin() + static_cast<std::ptrdiff_t>(unfinished->done), unfinished->moves.end());
    for (const AlbumArrival& arrival : unfinished->arrivals)
      record_album_path(after_journal, arrival.key, arrival.path);
    after_journal.special = unfinished->special;
  }
  MovePlan now;
  plan_special_moves(out, after_journal, now);
  plan_album_moves(out, albums, after_journal, now);
  // A staged folder is still there until the journal's own move takes it out; that move is not
  // planned twice.
  const std::vector<FolderMove> journal = all.moves;
  for (const FolderMove& move : now.moves)
    if (std::ranges::none_of(journal, [&](const FolderMove& m) { return m.from == move.from && m.to == move.to; }))
      all.moves.push_back(move);
  for (const FolderMove& move : all.moves) log_would_move(move);
  return all;
}

}  // namespace ae
