#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backup/moves.h"
#include "engine/backup/names_on_disk.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/reconcile.h"
#include "engine/backup/recorded_paths.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/frame/running_count.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/folder_walk.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// Each move rewrites the journal and flushes it: a few thousand albums renamed at once take a while.
constexpr std::size_t MOVES_EVERY = 100;

void log_done(const FolderMove& move) {
  if (move.shown == FolderMove::Shown::special_folder)
    log(t("   📝 フォルダ名を変更: ", "   📝 Renamed folder: ") + move.from + " → " + move.to);
  else if (move.shown == FolderMove::Shown::album)
    log(t("   📝 改名/移動: ", "   📝 renamed/moved: ") + move.was + " → " + move.to);
}

// A move whose source is gone was made before the run that planned it was cut off: every later
// move of the plan waited for its journal entry, so nothing else can have taken that name since.
// The paths come from a file in the output folder and pass the guards again.
void make_move(const fs::path& out, const FolderMove& move, RunningCount& moved) {
  const auto from = safe_managed_path(out, move.from);
  const auto to = safe_managed_path(out, move.to);
  if (!from || !to) return log_suspicious_record(from ? move.to : move.from);
  if (!name_taken(*from)) return;
  // A file standing where a folder on the way should be ends the run here, not after 9999 tries
  // of numbered names below it.
  if (to->has_parent_path()) platform::create_directories_durably(to->parent_path());
  _move_merge(*from, *to);
  if (move.shown != FolderMove::Shown::nothing) moved.break_line();
  log_done(move);
}

// An album's folder has arrived once its move out of the staging folder is done and nothing of it
// is left there; until then the recorded path stays, and the staging leftover is finished later.
bool arrived(const fs::path& out, const MovePlan& plan, const AlbumArrival& arrival) {
  for (std::size_t i = 0; i < plan.done; ++i)
    if (plan.moves[i].from == arrival.staged) {
      const auto staged = safe_managed_path(out, arrival.staged);
      return staged && !name_taken(*staged);
    }
  return false;
}

void record_arrivals(const fs::path& out, const MovePlan& plan, StateRecord& prev) {
  for (const AlbumArrival& arrival : plan.arrivals)
    if (arrived(out, plan, arrival))
      record_album_path(prev, arrival.key, arrival.path);
}

void report_leftovers(const fs::path& out) {
  const auto staging_root = safe_managed_path(out, std::string(RENAME_TMP));
  std::error_code ec;
  if (!staging_root || !fs::is_directory(platform::symlink_status(*staging_root, ec))) return;
  std::vector<platform::FolderEntry> left;
  try {
    left = platform::list_folder(*staging_root);
  } catch (const fs::filesystem_error&) {
    // nothing to report that could be read; the folder stays unless it is empty
  }
  for (const platform::FolderEntry& entry : left)
    log(t("   ⚠ 移動しきれなかったフォルダが ", "   ⚠ a folder is left in ") + std::string(RENAME_TMP) +
        t(" に残っています: ", ": ") + platform::utf8(entry.name));
  platform::remove(*staging_root, ec);  // only when empty
}

}  // namespace

void carry_out(const fs::path& out, MovePlan& plan, StateRecord& prev) {
  const bool staged = !plan.arrivals.empty();
  try {
    if (plan.done < plan.moves.size()) save_move_journal(out, plan);
    RunningCount moved("reconcile", {"アルバムのフォルダを移動中… {n}", "moving album folders… {n}"}, MOVES_EVERY,
                       plan.moves.size());
    moved.advance_to(plan.done);
    for (; plan.done < plan.moves.size(); save_move_journal(out, plan)) {
      make_move(out, plan.moves[plan.done], moved);
      ++plan.done;
      moved.step(plan.moves[plan.done - 1].to);
    }
    moved.finish();
  } catch (...) {
    // What is complete is recorded now; the journal stays, and the next run finishes the rest.
    record_arrivals(out, plan, prev);
    try {
      save_state_record(out, prev);
    } catch (const std::exception&) {
      // the move's own failure is the one to report
    }
    if (staged) report_leftovers(out);
    throw;
  }
  record_arrivals(out, plan, prev);
  prev.special = plan.special;
  save_state_record(out, prev);
  // The empty staging folder goes before the journal, so that a run cut off in between still has
  // the journal that tells the next one to tidy up.
  if (staged) report_leftovers(out);
  remove_move_journal(out);
}

}  // namespace ae
