/*
 * Completes an unfinished journal before planning, because the planners read the recorded paths
 * that carry_out has just updated.
 */
#include "engine/backup/reconcile.h"

namespace ae {

void reconcile(const std::filesystem::path& out, const CurrentAlbums& albums, StateRecord& prev) {
  if (auto unfinished = load_move_journal(out)) carry_out(out, *unfinished, prev);
  MovePlan plan;
  plan_special_moves(out, prev, plan);
  plan_album_moves(out, albums, prev, plan);
  carry_out(out, plan, prev);
}

}  // namespace ae
