#pragma once
// The journal of the folder moves that reconciliation makes: the whole plan is on the disk before
// the first move, and how far it got after each one. A run that was cut off (a crash, the power)
// leaves it behind, and the next run finishes those moves before it looks at anything else. Without
// it, a folder that had already taken another album's former name would be taken for that album.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/backup/state_file.h"

namespace ae {

// One folder move, between paths relative to the output root.
struct FolderMove {
  enum class Shown { nothing, special_folder, album };
  std::string from, to;
  Shown shown = Shown::nothing;  // the line logged once it is done
  std::string was;               // for an album: the path the user knew it under
};

// Where an album's folder ends up, recorded in the state once nothing of it is left in `staged`.
struct AlbumArrival {
  std::string key, path, staged;
};

struct MovePlan {
  std::vector<FolderMove> moves;
  std::size_t done = 0;  // moves[0, done) are complete
  std::vector<AlbumArrival> arrivals;
  Json special = Json::object();  // the special names to record once every move is done
};

// The journal left by a run that did not finish its moves, or nothing. A journal that is not one
// this program wrote (edited, or not a regular file) is reported, renamed aside and not used.
std::optional<MovePlan> load_move_journal(const std::filesystem::path& out);

// The journal's plan as load_move_journal would give it, for a dry run: a damaged journal is
// neither reported nor removed, and gives nothing.
std::optional<MovePlan> peek_move_journal(const std::filesystem::path& out);

// Writes the plan as it stands, replacing the journal whole (see engine/platform/atomic_write.h).
void save_move_journal(const std::filesystem::path& out, const MovePlan& plan);

// Removes the journal once its moves are done and recorded in the state file, and a temporary of
// it that a run cut off while writing it left behind (files only).
void remove_move_journal(const std::filesystem::path& out);

}  // namespace ae
