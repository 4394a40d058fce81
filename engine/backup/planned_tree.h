#pragma once
// The output folder as a dry run sees it once reconciliation's moves were made: a folder that a
// move would bring to a new path is looked for where it stands now.
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/backup/move_journal.h"

namespace ae {

class PlannedTree {
 public:
  // `moves`: folder moves between paths relative to `out`, in the order they would be made.
  PlannedTree(std::filesystem::path out, const std::vector<FolderMove>& moves);

  // Where the content that the moves would put at `later` (a path under `out`) stands now: the
  // longest moved destination that contains it is swapped for that folder's present place.
  // `later` itself when no move leads there. A move into an existing folder merges two folders;
  // this view shows the moved one only.
  std::filesystem::path now(const std::filesystem::path& later) const;

 private:
  std::filesystem::path out_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved_;  // (destination, origin), relative
};

}  // namespace ae
