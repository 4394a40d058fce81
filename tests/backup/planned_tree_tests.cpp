// The dry run's view of the output folder before reconciliation's moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backup/planned_tree.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// The cases vary only the two paths, both relative to the output folder; the other two fields are
// the same for each move.
FolderMove move(std::string from, std::string to) { return {std::move(from), std::move(to), FolderMove::Shown::album, {}}; }

// Reading the moves from last to first undoes them. In the swap, B/x.jpg came from
// _rename_tmp/ka/x.jpg, and that came from A/x.jpg. In the nested list, B/inner/f goes back to
// C/f, while B/other/f matches only the first move and goes back to A/other/f.
TEST(PlannedTree, FindsWhereAMovedFolderStandsNow) {
  const fs::path out = fs::path("/backup");
  const std::vector<FolderMove> swap = {move("A", "_rename_tmp/ka"), move("B", "_rename_tmp/kb"),
                                        move("_rename_tmp/ka", "B"), move("_rename_tmp/kb", "A")};
  const std::vector<FolderMove> chain = {move("X", "_rename_tmp/kx"), move("Y", "_rename_tmp/ky"),
                                         move("_rename_tmp/kx", "Y"), move("_rename_tmp/ky", "Z")};
  const std::vector<FolderMove> nested = {move("A", "B"), move("C", "B/inner")};
  const std::vector<FolderMove> leftover = {move("_rename_tmp/k", "D")};
  const struct {
    const char* name;
    // A reference, so each list has to be a named local that outlives the table; a temporary list
    // here would be gone before the loop reads it.
    const std::vector<FolderMove>& moves;
    fs::path later, now;
  } cases[] = {
      {"a swap, inside the folder", swap, "B/x.jpg", "A/x.jpg"},
      {"a swap, the folder itself", swap, "A", "B"},
      {"a folder no move touches", swap, "C/y", "C/y"},
      {"a folder that only looks alike", swap, "AB/y", "AB/y"},
      {"a chain: the last link", chain, "Z/f", "Y/f"},
      {"a chain: the first link", chain, "Y/f", "X/f"},
      {"a move into a moved folder", nested, "B/inner/f", "C/f"},
      {"beside it", nested, "B/other/f", "A/other/f"},
      {"a leftover of an earlier run", leftover, "D/f", "_rename_tmp/k/f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlannedTree(out, c.moves).now(out / c.later), out / c.now);
  }
}

}  // namespace
}  // namespace ae
