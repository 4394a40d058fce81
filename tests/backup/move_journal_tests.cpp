// The journal of reconciliation's moves: a run cut off after any move, or between a move and its
// journal entry, is finished by the next run, which ends as one uninterrupted run would.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backup/moves.h"
#include "engine/backup/reconcile.h"
#include "engine/backup/state_file.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/paths.h"
#include "tests/backup/file_tree.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::ChannelCapture;
using test::make_tree;
using test::read_tree;
using test::TempDir;
using test::Tree;
using test::write_file;

// Puts an output folder and its state file into a temporary folder, plans the moves for a new set
// of albums, saves a journal that claims some of them as done and makes moves by hand, which
// leaves the disk as a cut-off run would. Then reconcile runs on it, and the tree, the saved state
// or the log is compared with what is expected. The plan has to come from the untouched tree,
// before the first move by hand. One table of cases serves both the real run and the dry run.
struct Case {
  const char* name;
  Tree before;
  std::string state;  // the state file of the last full run
  // Folder name to album key, the other way round from the state file.
  CurrentAlbums albums;
  Tree after;  // without the state file
  // Compared as text with a compact JSON dump, so spacing and key order count.
  std::string saved_albums;
};

// Spliced into the state of the last case. The fixture runs in English, so _未分類 has to become
// _Unsorted in the same run that swaps two albums.
const std::string JA_SPECIAL =
    R"("special": {"unsorted": "_未分類", "removed": "_削除済み", "media": "_メディアタイプ", "types": {"ビデオ": "ビデオ"}})";

// In the swaps and the cycle each target is still held by another album: moving A straight into B
// would mix a.jpg with b.jpg. In the third case Trip must leave for Travel/Trip before Old can
// take its name.
const std::vector<Case> CASES = {
    {"two albums exchange their names",
     {{"A/a.jpg", "a"}, {"B/b.jpg", "b"}},
     R"({"albums": {"kA": "A", "kB": "B"}})",
     {{"B", "kA"}, {"A", "kB"}},
     {{"B/a.jpg", "a"}, {"A/b.jpg", "b"}},
     R"({"kA":"B","kB":"A"})"},
    {"a three-album cycle",
     {{"A/a", "a"}, {"B/b", "b"}, {"C/c", "c"}},
     R"({"albums": {"kA": "A", "kB": "B", "kC": "C"}})",
     {{"B", "kA"}, {"C", "kB"}, {"A", "kC"}},
     {{"B/a", "a"}, {"C/b", "b"}, {"A/c", "c"}},
     R"({"kA":"B","kB":"C","kC":"A"})"},
    {"a rename into a new folder and a name taken over",
     {{"Trip/t", "t"}, {"Old/o", "o"}},
     R"({"albums": {"kT": "Trip", "kO": "Old"}})",
     {{"Travel/Trip", "kT"}, {"Trip", "kO"}},
     {{"Travel/Trip/t", "t"}, {"Trip/o", "o"}},
     R"({"kT":"Travel/Trip","kO":"Trip"})"},
    {"a language switch with a swap",
     {{"_未分類/2024/u", "u"}, {"_メディアタイプ/ビデオ/v", "v"}, {"_削除済み/X/r", "r"}, {"A/a", "a"}, {"B/b", "b"}},
     R"({"albums": {"kA": "A", "kB": "B"}, )" + JA_SPECIAL + "}",
     {{"B", "kA"}, {"A", "kB"}},
     {{"_Unsorted/2024/u", "u"}, {"_MediaTypes/Videos/v", "v"}, {"_Removed/X/r", "r"}, {"B/a", "a"}, {"A/b", "b"}},
     R"({"kA":"B","kB":"A"})"},
};

class MoveJournal : public ::testing::Test {
 protected:
  // The expected folder names and log texts are English; the destructor puts the default language
  // back for other tests.
  MoveJournal() { set_language("en"); }
  ~MoveJournal() override { set_language_default(); }

  // Special folders are planned before albums into one list, so a cut at n means the first n moves
  // across both kinds.
  static MovePlan plan_for(const fs::path& out, const CurrentAlbums& albums) {
    const StateRecord prev = load_state(out);
    MovePlan plan;
    plan_special_moves(out, prev, plan);
    plan_album_moves(out, albums, prev, plan);
    return plan;
  }
};

TEST_F(MoveJournal, ARunCutOffAfterAnyMoveIsFinishedByTheNext) {
  for (const Case& c : CASES) {
    std::size_t planned = 0;
    // The number of moves is known only after the first pass, hence the separate test for cut 0.
    // With 3 moves planned, cut runs from 0 to 3 and, with `ahead`, gives 7 cut-off states.
    for (std::size_t cut = 0; cut == 0 || cut <= planned; ++cut) {
      // `ahead`: the move after the journal's last entry was made too, its entry not yet written.
      for (std::size_t ahead : {0u, 1u}) {
        SCOPED_TRACE(std::string(c.name) + ", cut after move " + std::to_string(cut) + (ahead ? " and one more" : ""));
        TempDir dir;
        const fs::path out = dir / "out";
        make_tree(out, c.before);
        write_file(out / STATE_FILE, c.state);
        ChannelCapture channels;
        MovePlan plan = plan_for(out, c.albums);
        planned = plan.moves.size();
        ASSERT_GT(planned, 0u);
        // Only a cut after the last move with one more ahead goes past the plan; there is no such
        // move to make.
        if (cut + ahead > planned) continue;
        // The journal counts `cut` moves while the disk gets `cut + ahead`: with 1 and 1 it
        // records one move as done though two were made.
        plan.done = cut;
        save_move_journal(out, plan);
        for (std::size_t i = 0; i < cut + ahead; ++i)
          _move_merge(out / platform::from_utf8(plan.moves[i].from), out / platform::from_utf8(plan.moves[i].to));

        StateRecord prev = load_state(out);  // the cut-off run saved nothing
        reconcile(out, c.albums, prev);
        Tree after = read_tree(out);
        after.erase(std::string(STATE_FILE));
        EXPECT_EQ(after, c.after);  // no journal, no staging folder either
        EXPECT_EQ(load_state(out).albums.dump(), c.saved_albums);
        EXPECT_EQ(load_state(out).special, special_names_json());
      }
    }
  }
}

// The moves a log shows as made (`made`) or as planned by a dry run, each as "from → to".
std::vector<std::string> logged_moves(const std::string& log, bool made) {
  // Made and planned moves are worded differently; without the prefix they can be compared
  // directly. Other log lines are dropped and the order is kept.
  const std::vector<std::string> prefixes =
      made ? std::vector<std::string>{"   📝 renamed/moved: ", "   📝 Renamed folder: "}
           : std::vector<std::string>{"   📝 would rename/move: ", "   📝 would rename folder: "};
  std::vector<std::string> moves;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    for (const std::string& prefix : prefixes)
      if (line.starts_with(prefix)) moves.push_back(line.substr(prefix.size()));
  return moves;
}

TEST_F(MoveJournal, ADryRunAfterACutOffRunShowsTheMovesTheNextRunMakes) {
  for (const Case& c : CASES) {
    std::size_t planned = 0;
    // Stops short of the full plan, so at least one move is still open when the dry run starts.
    for (std::size_t cut = 0; cut == 0 || cut < planned; ++cut) {
      SCOPED_TRACE(std::string(c.name) + ", cut after move " + std::to_string(cut));
      TempDir dir;
      const fs::path out = dir / "out";
      make_tree(out, c.before);
      write_file(out / STATE_FILE, c.state);
      MovePlan plan = plan_for(out, c.albums);
      planned = plan.moves.size();
      ASSERT_GT(planned, 0u);
      plan.done = cut;
      save_move_journal(out, plan);
      for (std::size_t i = 0; i < cut; ++i)
        _move_merge(out / platform::from_utf8(plan.moves[i].from), out / platform::from_utf8(plan.moves[i].to));

      // Filled in a scope of its own, so that the capture of the dry run ends before that of the
      // real run begins.
      std::vector<std::string> previewed;
      {
        ChannelCapture channels;
        preview_reconcile(out, c.albums, load_state(out));
        previewed = logged_moves(channels.text(), false);
      }
      ChannelCapture channels;
      StateRecord prev = load_state(out);
      reconcile(out, c.albums, prev);
      // Both runs use the same folder, so a dry run that made a move itself would leave the real
      // run without it to log.
      EXPECT_EQ(previewed, logged_moves(channels.text(), true));
    }
  }
}

TEST_F(MoveJournal, AnUnreadableJournalIsRemovedAndNotFollowed) {
  // The first journal is cut-off JSON; the others parse but contradict themselves or lack
  // something, such as one move done out of an empty list.
  const std::vector<std::pair<const char*, std::string>> journals = {
      {"not JSON", "{\"moves\": ["},
      {"more moves done than planned", R"({"moves": [], "done": 1, "arrivals": [], "special": {}})"},
      {"a move without a target", R"({"moves": [{"from": "A", "shown": "", "was": ""}], "done": 0, "arrivals": [], "special": {}})"},
      {"special names that are no texts", R"({"moves": [], "done": 0, "arrivals": [], "special": {"removed": 3}})"},
  };
  for (const auto& [name, journal] : journals) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path out = dir / "out";
    make_tree(out, {{"A/a", "a"}});
    write_file(out / STATE_FILE, R"({"albums": {"kA": "A"}})");
    write_file(out / MOVE_JOURNAL, journal);
    ChannelCapture channels;
    StateRecord prev = load_state(out);
    // The album already has its folder, so no move is due and the warning is the only text
    // expected.
    reconcile(out, {{"A", "kA"}}, prev);
    EXPECT_EQ(channels.text(), "   ⚠ removed a journal of folder moves that could not be read: _rename_journal.json\n");
    Tree after = read_tree(out);
    after.erase(std::string(STATE_FILE));
    EXPECT_EQ(after, (Tree{{"A/a", "a"}}));
  }
}

TEST_F(MoveJournal, AFolderUnderTheJournalsNameStays) {
  TempDir dir;
  const fs::path out = dir / "out";
  make_tree(out, {{"A/a", "a"}, {std::string(MOVE_JOURNAL) + "/mine", "m"}});
  write_file(out / STATE_FILE, R"({"albums": {"kA": "A"}})");
  ChannelCapture channels;
  StateRecord prev = load_state(out);
  reconcile(out, {{"A", "kA"}}, prev);
  // The folder gets a warning like an unreadable journal does, but its content must survive.
  EXPECT_TRUE(channels.logged("could not be read"));
  EXPECT_EQ(read_tree(out).at(std::string(MOVE_JOURNAL) + "/mine"), "m");
}

}  // namespace
}  // namespace ae
