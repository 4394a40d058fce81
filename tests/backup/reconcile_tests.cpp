// Reconciliation on a real output folder: renames, exchanges, chains, merges, a language switch
// there and back, untrusted records, links, staging leftovers and the state saved right after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup/reconcile.h"
#include "engine/backup/state_file.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "tests/backup/file_tree.h"
#include "tests/support/capture.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"
#include "tests/support/native_text.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::ChannelCapture;
using test::make_tree;
using test::read_tree;
using test::TempDir;
using test::Tree;
using test::write_file;

// Runs reconcile on real folders and compares the tree, the log and the saved state. The state
// file maps each album's key to the folder it had last time; where the current path differs, the
// folder is moved so that its contents follow the album. Moves pass through the staging folder
// _rename_tmp, under the album's key, and a later run can finish what an interrupted one left
// there. A test therefore writes the tree and the record first, then loads and reconciles in that
// order.
class Reconcile : public ::testing::Test {
 protected:
  Reconcile() {
    set_language("en");
    fs::create_directories(out);
  }
  ~Reconcile() override { set_language_default(); }

  // Writes only the albums part, so the special folder names are absent from the record. The
  // argument is pasted in as it is and has to be valid JSON.
  void record(const std::string& albums_json) {
    write_file(out / STATE_FILE, R"({"albums": )" + albums_json + "}");
  }
  // Loads the state file and reconciles as the run does.
  void run(const CurrentAlbums& albums) {
    StateRecord prev = load_state(out);
    reconcile(out, albums, prev);
  }
  // Reads the file again instead of keeping the record in memory, so a check sees what the next
  // run would see.
  Json saved_albums() const { return load_state(out).albums; }

  TempDir tmp;
  const fs::path out = tmp / "out";
};

TEST_F(Reconcile, FollowsExchangesCyclesAndChains) {
  struct Case {
    const char* name;
    Tree before;
    std::string recorded;
    CurrentAlbums albums;
    Tree after;
    std::string log;
  };
  // None of the first three cases can be done by direct renames in the listed order. In an
  // exchange each target is still occupied, and Trip cannot be renamed to Trip/Trip because a
  // folder cannot move into itself. Staging frees the old names first. The last case shows that a
  // vanished folder is neither created nor logged.
  const std::vector<Case> cases = {
      {"two albums exchange their names",
       {{"A/a.jpg", "a"}, {"B/b.jpg", "b"}},
       R"({"kA": "A", "kB": "B"})",
       {{"B", "kA"}, {"A", "kB"}},
       {{"B/a.jpg", "a"}, {"A/b.jpg", "b"}},
       "   📝 renamed/moved: A → B\n   📝 renamed/moved: B → A\n"},
      {"a three-cycle",
       {{"A/a", "a"}, {"B/b", "b"}, {"C/c", "c"}},
       R"({"kA": "A", "kB": "B", "kC": "C"})",
       {{"B", "kA"}, {"C", "kB"}, {"A", "kC"}},
       {{"B/a", "a"}, {"C/b", "b"}, {"A/c", "c"}},
       "   📝 renamed/moved: A → B\n   📝 renamed/moved: B → C\n   📝 renamed/moved: C → A\n"},
      {"a chain into a folder and out of one",
       {{"X/x", "x"}, {"Y/y", "y"}, {"Trip/t", "t"}},
       R"({"kX": "X", "kY": "Y", "kT": "Trip"})",
       {{"Y", "kX"}, {"Z", "kY"}, {"Trip/Trip", "kT"}},
       {{"Y/x", "x"}, {"Z/y", "y"}, {"Trip/Trip/t", "t"}},
       "   📝 renamed/moved: X → Y\n   📝 renamed/moved: Y → Z\n   📝 renamed/moved: Trip → Trip/Trip\n"},
      {"an album whose folder is gone, and one unchanged",
       {{"Same/s", "s"}},
       R"({"kG": "Gone", "kS": "Same"})",
       {{"New", "kG"}, {"Same", "kS"}},
       {{"Same/s", "s"}},
       ""},
  };
  for (const Case& c : cases) {
    // Every case gets its own root, because folders and state left by one would be input to the
    // next.
    TempDir dir;
    const fs::path root = dir / "out";
    make_tree(root, c.before);
    write_file(root / STATE_FILE, R"({"albums": )" + c.recorded + "}");
    ChannelCapture channels;
    StateRecord prev = load_state(root);
    reconcile(root, c.albums, prev);
    Tree after = read_tree(root);
    // The state file sits in the same root and is not part of the expected trees.
    after.erase(std::string(STATE_FILE));
    EXPECT_EQ(after, c.after) << c.name;  // the staging folder is gone too
    EXPECT_EQ(channels.text(), c.log) << c.name;
  }
}

TEST_F(Reconcile, SavesTheMovedPathsAtOnceAndKeepsVanishedEntries) {
  make_tree(out, {{"A/a", "a"}, {"B/b", "b"}});
  write_file(out / STATE_FILE, R"({"albums": {"kGone": "G", "kA": "A", "kB": "B"}, "special": {"unsorted": "_未分類"}})");
  run({{"B", "kA"}, {"A", "kB"}, {"N", "kNew"}});
  const StateRecord saved = load_state(out);
  // kA and kB have their new paths, and kGone is kept, since prune finds gone albums through the
  // record. kNew is not added, because no folder was moved for it.
  EXPECT_EQ(saved.albums.dump(), R"({"kGone":"G","kA":"B","kB":"A"})");
  EXPECT_EQ(saved.special, special_names_json());
  // Stopped now, the next run finds nothing to move back.
  ChannelCapture channels;
  run({{"B", "kA"}, {"A", "kB"}, {"N", "kNew"}});
  EXPECT_EQ(channels.text(), "");
  EXPECT_EQ(read_tree(out).at("B/a"), "a");
}

TEST_F(Reconcile, RecordsOnlyCompletedMovesWhenAMoveFails) {
  // F is a plain file, so the folder F/A cannot be made. kX can finish its move, while kQ fails
  // after it has entered staging.
  make_tree(out, {{"X/x", "x"}, {"Q/q", "q"}, {"F", "a file where a folder should go"}});
  record(R"({"kX": "X", "kQ": "Q"})");
  ChannelCapture channels;
  EXPECT_THROW(run({{"Y", "kX"}, {"F/A", "kQ"}}), fs::filesystem_error);
  // kQ keeps its old path in the record although its folder is now in staging. The folder's name
  // there is the key, which is what lets the next run match it to the album.
  EXPECT_EQ(saved_albums().dump(), R"({"kX":"Y","kQ":"Q"})");
  EXPECT_EQ(read_tree(out).at("_rename_tmp/kQ/q"), "q");
  EXPECT_TRUE(channels.logged("   ⚠ a folder is left in _rename_tmp: kQ\n"));

  // The next run finishes the leftover once the album's path can take it.
  fs::remove(out / "F");
  run({{"Y", "kX"}, {"F/A", "kQ"}});
  Tree after = read_tree(out);
  after.erase(std::string(STATE_FILE));
  EXPECT_EQ(after, (Tree{{"Y/x", "x"}, {"F/A/q", "q"}}));
}

TEST_F(Reconcile, MergesIntoAnExistingFolderWithoutLosingAFile) {
  make_tree(out, {{"Old/same.jpg", "S"}, {"Old/diff.jpg", "old photo"}, {"New/diff.jpg", "new photo"}});
  // same.jpg is one file under two names, so the merge can give up the old name without losing
  // data. diff.jpg differs in content and has to survive beside the other as diff_2.jpg.
  fs::create_hard_link(out / "Old" / "same.jpg", out / "New" / "same.jpg");
  record(R"({"k": "Old"})");
  run({{"New", "k"}});
  Tree after = read_tree(out);
  after.erase(std::string(STATE_FILE));
  EXPECT_EQ(after, (Tree{{"New/same.jpg", "S"}, {"New/diff.jpg", "new photo"}, {"New/diff_2.jpg", "old photo"}}));
}

TEST_F(Reconcile, RefusesSuspiciousRecordsAndLinks) {
  SKIP_WITHOUT_LINKS();
  make_tree(tmp.path(), {{"outside/o", "o"}, {"elsewhere/", ""}});
  make_tree(out, {{"A/a", "a"}, {"real/A/r", "r"}, {"_cache_DCIM/x/c", "c"}, {"_Removed/y/r", "r"},
                  {"_rename_tmp/k/l", "l"}});
  fs::create_directory_symlink(out / "real", out / "via_link");
  const std::string outside = (tmp / "outside").string();
  // The paths climb out, are absolute, pass through a link, name the output root itself, or lie in
  // folders the program manages. "_REMOVED/y" is there because a file system that ignores case
  // would open the same folder. The empty path is ignored too, but without a warning.
  const std::vector<std::string> suspicious = {
      "../outside", outside, "via_link/A", ".", "", "_cache_DCIM/x", "_Removed/y", "_REMOVED/y", "_rename_tmp/k",
  };
  for (const std::string& path : suspicious) {
    // The tree is read from the temporary folder, one level above the output, so a change to
    // "outside" would show as well. The state file is left out on both sides because record()
    // rewrites it.
    const Tree before = read_tree(tmp.path());
    // Built through Json because an absolute Windows path has backslashes that need escaping.
    record(Json{{"kA", path}}.dump());
    ChannelCapture channels;
    run({{"B", "kA"}});
    Tree after = read_tree(tmp.path());
    after.erase("out/" + std::string(STATE_FILE));
    Tree expected = before;
    expected.erase("out/" + std::string(STATE_FILE));
    EXPECT_EQ(after, expected) << path;
    EXPECT_EQ(channels.text(), path.empty() ? "" : "   ⚠ ignored a suspicious path in the previous record: " + path + "\n")
        << path;
  }
}

TEST_F(Reconcile, SkipsADestinationThroughALinkAndALinkedStagingFolder) {
  SKIP_WITHOUT_LINKS();
  make_tree(tmp.path(), {{"elsewhere/", ""}});
  make_tree(out, {{"A/a", "a"}, {"B/b", "b"}, {"real/", ""}});
  fs::create_directory_symlink(out / "real", out / "link");
  record(R"({"kA": "A", "kB": "B"})");
  {
    ChannelCapture channels;
    // The link stays inside the output folder and still disqualifies the destination. A keeps its
    // old place and the unchanged B is not mentioned.
    run({{"link/A", "kA"}, {"B", "kB"}});
    EXPECT_EQ(channels.text(), "   ⚠ skipped rename: the destination goes through a symlink/junction: link/A\n");
    EXPECT_EQ(read_tree(out).at("A/a"), "a");
  }
  fs::create_directory_symlink(tmp / "elsewhere", out / "_rename_tmp");
  // Written again so that this part does not depend on what the first run saved.
  record(R"({"kA": "A", "kB": "B"})");
  {
    ChannelCapture channels;
    run({{"B", "kA"}, {"A", "kB"}});
    EXPECT_EQ(channels.text(), "   ⚠ skipped renames: _rename_tmp is a symlink/junction\n");
    EXPECT_EQ(read_tree(out).at("A/a"), "a");
    EXPECT_EQ(read_tree(out).at("B/b"), "b");
    // With a linked staging folder no rename is tried, so nothing may have reached the link's
    // target.
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
  }
}

TEST_F(Reconcile, FinishesStagingLeftoversOfCurrentAlbumsAndReportsTheRest) {
  // kA has a leftover and an unchanged path, so the leftover is merged back into A. kB has a
  // leftover and also moves, so both parts have to meet in C. kZ is no current album and its
  // leftover can only be reported.
  make_tree(out, {{"_rename_tmp/kA/left", "l"}, {"A/a", "a"}, {"_rename_tmp/kB/b_old", "bo"}, {"B/b", "b"},
                  {"_rename_tmp/kZ/z", "z"}});
  record(R"({"kA": "A", "kB": "B"})");
  ChannelCapture channels;
  run({{"A", "kA"}, {"C", "kB"}});
  Tree after = read_tree(out);
  after.erase(std::string(STATE_FILE));
  EXPECT_EQ(after, (Tree{{"A/a", "a"}, {"A/left", "l"}, {"C/b", "b"}, {"C/b_old", "bo"}, {"_rename_tmp/kZ/z", "z"}}));
  EXPECT_EQ(channels.text(), "   📝 renamed/moved: " + test::native_separators("_rename_tmp/kA") +
                                 " → A\n   📝 renamed/moved: B → C\n"
                             "   ⚠ a folder is left in _rename_tmp: kZ\n");
}

TEST_F(Reconcile, LanguageSwitchThereAndBackRestoresNamesWithContents) {
  set_language("ja");
  const Tree japanese = {{"_メディアタイプ/画面録画/2023/2023-01/x.mov", "x"},
                         {"_メディアタイプ/Live Photos/日付不明/y.mov", "y"},
                         {"_未分類/2023/2023-01/u.jpg", "u"},
                         {"_未分類/日付不明/n.jpg", "n"},
                         {"_削除済み/Old/r.jpg", "r"},
                         {"Album/a.jpg", "a"}};
  make_tree(out, japanese);
  // Saved while the language is still Japanese, so the record holds the Japanese special names
  // that the next run has to recognise.
  save_state(out, {{"Album", "k"}}, {});

  set_language("en");
  {
    ChannelCapture channels;
    run({{"Album", "k"}});
    // The type folder is logged before its parent: its old path is valid only while the parent
    // still has its old name. Live Photos is called the same in both languages and gets no line.
    EXPECT_EQ(channels.text(),
              "   📝 Renamed folder: " + test::native_separators("_メディアタイプ/画面録画") + " → " +
                  test::native_separators("_MediaTypes/Screen Recordings") + "\n"
              "   📝 Renamed folder: _未分類 → _Unsorted\n"
              "   📝 Renamed folder: _削除済み → _Removed\n"
              "   📝 Renamed folder: _メディアタイプ → _MediaTypes\n");
  }
  Tree english = read_tree(out);
  english.erase(std::string(STATE_FILE));
  // Only the special folders are renamed. A folder inside them, such as 日付不明, keeps its name,
  // because reconciling does not translate their contents.
  EXPECT_EQ(english, (Tree{{"_MediaTypes/Screen Recordings/2023/2023-01/x.mov", "x"},
                           {"_MediaTypes/Live Photos/日付不明/y.mov", "y"},
                           {"_Unsorted/2023/2023-01/u.jpg", "u"},
                           {"_Unsorted/日付不明/n.jpg", "n"},
                           {"_Removed/Old/r.jpg", "r"},
                           {"Album/a.jpg", "a"}}));
  write_file(out / "_Unsorted" / "UnknownDate" / "m.jpg", "m");  // placed by the English run
  // Records the English names; without this the switch back would look for the Japanese ones and
  // find nothing to rename.
  save_state(out, {{"Album", "k"}}, load_state(out));

  set_language("ja");
  run({{"Album", "k"}});
  Tree back = read_tree(out);
  back.erase(std::string(STATE_FILE));
  // Both folders for unknown dates remain, each with its own files, as the switch back does not
  // merge them.
  Tree expected = japanese;
  expected["_未分類/UnknownDate/m.jpg"] = "m";
  EXPECT_EQ(back, expected);
}

TEST_F(Reconcile, IgnoresUnknownSpecialNames) {
  make_tree(out, {{"Documents/d", "d"}, {"_MediaTypes/Documents/e", "e"}, {"_Favorites/f", "f"}});
  // A special name of another folder is as unknown: the favourites never merge into the hidden folder.
  write_file(out / STATE_FILE, R"({"albums": {}, "special": {"unsorted": "Documents", "removed": "../x",
                                   "hidden": "_Favorites", "types": {"ビデオ": "Documents"}}})");
  // Under Japanese names each recorded entry differs from the current one, so an accepted entry
  // would cause a visible move.
  set_language("ja");
  ChannelCapture channels;
  run({});
  // Unlike a suspicious album path, an unknown special name is passed over without a warning.
  EXPECT_EQ(channels.text(), "");
  EXPECT_EQ(read_tree(out).at("Documents/d"), "d");
  EXPECT_EQ(read_tree(out).at("_MediaTypes/Documents/e"), "e");
  EXPECT_EQ(read_tree(out).at("_Favorites/f"), "f");
}

}  // namespace
}  // namespace ae
