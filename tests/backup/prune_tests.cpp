// Prune on a real output folder: gone albums, stray files, what is never moved (links,
// subfolders, current albums, names of placements that failed), and a Stop half-way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/backup/prune.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "tests/backup/file_tree.h"
#include "tests/support/capture.h"
#include "tests/support/links_here.h"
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

// Runs prune over real folder trees and compares the tree left behind, the returned keys and the
// log. Prune first moves the folders of recorded albums that are no longer current into _Removed,
// then goes through the folders it is given and moves files there that this run did not place. The
// fixture holds what both passes read: the output root, the set of placed files and the failed
// placements. A test fills these first, since a file missing from both sets counts as stray.
class Prune : public ::testing::Test {
 protected:
  // The expected folder names and log lines are the English ones, so the language has to be fixed
  // before prune runs.
  Prune() {
    set_language("en");
    fs::create_directories(out);
  }
  // Language, logger and cancel flag outlive a test. A flag left raised by the Stop test would
  // cancel whichever test ran next.
  ~Prune() override {
    set_language_default();
    set_logger(default_log);
    clear_cancel();
  }

  StateRecord recorded(const std::string& albums_json) {
    StateRecord prev;
    prev.albums = Json::parse(albums_json);
    return prev;
  }
  void placed_files(const std::vector<std::string>& rels) {
    // Keys are made with _pkey from the full path, not the relative one; a key of another form
    // would not match and the file would be moved as stray.
    for (const auto& rel : rels) placed.insert(_pkey(out / rel));
  }

  TempDir tmp;
  const fs::path out = tmp / "out";
  PlacedSet placed;
  FailedPlacements failed;
};

TEST_F(Prune, MovesGoneAlbumsAndStrayFilesAndDropsTheirKeys) {
  SKIP_WITHOUT_LINKS();
  // Trip is current and holds each kind of item the stray pass meets: a placed file, two files
  // nobody placed and a subfolder. _Removed already has a taken_out.jpg, to force a name clash.
  make_tree(out, {{"Trip/a.jpg", "a"}, {"Trip/taken_out.jpg", "t"}, {"Trip/notes.txt", "user's own"},
                  {"Trip/My Picks/p.jpg", "p"}, {"Gone/g.jpg", "g"}, {"Folder/Gone2/h.jpg", "h"},
                  {"_Removed/Trip/taken_out.jpg", "an earlier one"}});
  fs::create_symlink(out / "Trip" / "a.jpg", out / "Trip" / "shortcut.jpg");
  placed_files({"Trip/a.jpg"});
  // kNoFolder names a folder that is not there and kBad climbs out of the output root. Neither
  // moves anything, but both keys are still dropped, and only kBad earns a warning.
  const StateRecord prev = recorded(R"({"kGone": "Gone", "kTrip": "Trip", "kNoFolder": "Never", "kBad": "../x",
                                        "kGone2": "Folder/Gone2"})");
  ChannelCapture channels;
  const auto dropped = prune(out, {{"Trip", "kTrip"}}, prev, placed, failed, {out / "Trip"});

  EXPECT_EQ(dropped, (std::vector<std::string>{"kGone", "kNoFolder", "kBad", "kGone2"}));
  // The clash gives taken_out_2.jpg, so the earlier file keeps its name and contents. The link and
  // the subfolder stay in Trip although they were not placed. Folder stays behind empty, because
  // only the recorded album folder Folder/Gone2 is moved.
  EXPECT_EQ(read_tree(out), (Tree{{"Trip/a.jpg", "a"},
                                  {"Trip/shortcut.jpg", "-> " + (out / "Trip" / "a.jpg").string()},
                                  {"Trip/My Picks/p.jpg", "p"},
                                  {"Folder/", ""},
                                  {"_Removed/Gone/g.jpg", "g"},
                                  {"_Removed/Folder/Gone2/h.jpg", "h"},
                                  {"_Removed/Trip/taken_out.jpg", "an earlier one"},
                                  {"_Removed/Trip/taken_out_2.jpg", "t"},
                                  {"_Removed/Trip/notes.txt", "user's own"}}));
  // An album folder counts as one item however much it holds: Gone, Gone2, taken_out.jpg and
  // notes.txt make 4.
  EXPECT_EQ(channels.text(),
            "   🗑 album gone → _Removed\\Gone\n"
            "   ⚠ ignored a suspicious path in the previous record: ../x\n"
            "   🗑 album gone → _Removed\\Folder/Gone2\n"
            "   🗑 4 items moved to _Removed (nothing deleted)\n");
}

// A shared album's record names a folder below the shared-albums folder; one that names any other
// folder (climbing out, or into a folder further down) is refused, though the folder it would name
// is there.
TEST_F(Prune, MovesGoneSharedAlbumsAndRefusesRecordsNamingOtherFolders) {
  make_tree(out, {{"_Shared Albums/Left/l.jpg", "l"}, {"_Shared Albums/Kept/k.jpg", "k"},
                  {"_Shared Albums/x/y/z.jpg", "z"}, {"Trip/t.jpg", "t"}});
  placed_files({"_Shared Albums/Kept/k.jpg"});
  StateRecord prev;
  // Each value is read relative to the shared-albums folder, so "../Trip" would reach the real
  // Trip folder and "x/y" a real folder one level too deep. kNum is not even a string and has to
  // be refused without throwing.
  prev.shared_albums = Json::parse(R"({"kLeft": "Left", "kKept": "Kept", "kClimb": "../Trip", "kDeep": "x/y", "kNum": 3})");
  ChannelCapture channels;
  // Joined as a path so that the album's name has the platform's separator.
  const std::string kept = (fs::path("_Shared Albums") / "Kept").string();
  const auto dropped = prune(out, {{kept, "kKept", true}}, prev, placed, failed, {out / kept});
  EXPECT_EQ(dropped, (std::vector<std::string>{"kLeft", "kClimb", "kDeep", "kNum"}));
  EXPECT_EQ(read_tree(out), (Tree{{"_Shared Albums/Kept/k.jpg", "k"},
                                  {"_Shared Albums/x/y/z.jpg", "z"},
                                  {"Trip/t.jpg", "t"},
                                  {"_Removed/_Shared Albums/Left/l.jpg", "l"}}));
  const std::string shared = "_Shared Albums" + std::string(1, fs::path::preferred_separator);
  EXPECT_EQ(channels.text(), "   🗑 album gone → _Removed\\" + shared + "Left\n"
                             "   ⚠ ignored a suspicious path in the previous record: " + shared + "../Trip\n"
                             "   ⚠ ignored a suspicious path in the previous record: " + shared + "x/y\n"
                             "   ⚠ ignored a suspicious path in the previous record: 3\n"
                             "   🗑 1 items moved to _Removed (nothing deleted)\n");
}

TEST_F(Prune, NeverMovesACurrentAlbumsFolderOrOneHoldingIt) {
  make_tree(out, {{"Parent/Child/c.jpg", "c"}, {"Parent/old.jpg", "o"}, {"Same/s.jpg", "s"}, {"Same/old.jpg", "x"}});
  placed_files({"Parent/Child/c.jpg", "Same/s.jpg"});
  // Neither folder may move whole: Parent still contains the current album Parent/Child, and Same
  // now belongs to kNewSame. The old keys are dropped all the same.
  const StateRecord prev = recorded(R"({"kParent": "Parent", "kOldSame": "Same"})");
  ChannelCapture channels;
  const auto dropped = prune(out, {{"Parent/Child", "kChild"}, {"Same", "kNewSame"}}, prev, placed, failed,
                             {out / "Parent" / "Child", out / "Same"});
  EXPECT_EQ(dropped, (std::vector<std::string>{"kParent", "kOldSame"}));
  // Same/old.jpg goes through the stray pass, since Same is among the folders given. Parent is
  // not, so its old.jpg stays.
  EXPECT_EQ(read_tree(out), (Tree{{"Parent/Child/c.jpg", "c"}, {"Parent/old.jpg", "o"}, {"Same/s.jpg", "s"},
                                  {"_Removed/Same/old.jpg", "x"}}));
  EXPECT_EQ(channels.text(), "   🗑 1 items moved to _Removed (nothing deleted)\n");
}

TEST_F(Prune, LeavesTheNamesOfPlacementsThatFoundNoFile) {
  const fs::path album = out / "Album";
  make_tree(album, {{"20230102_030405_IMG_0001.HEIC", "earlier"}, {"20230102_030405_IMG_0001.MOV", "movie"},
                    {"IMG_0001_100APPLE_2.HEIC", "collision"}, {"IMG_0002.JPG", "gone from the album"},
                    {"IMG_00010.JPG", "another photo"}, {"IMG_0001.txt.bak", "x"}});
  // The failed photo spares each name it could have had: with a date prefix, with a collision tag
  // and number, and as the movie beside it. IMG_00010 merely begins alike and IMG_0001.txt.bak has
  // another stem, so both are moved.
  failed.add(album, "DCIM/100APPLE/IMG_0001.HEIC");
  failed.add(out / "Other", "DCIM/100APPLE/IMG_0002.JPG");  // another folder spares nothing here
  prune(out, {{"Album", "k"}}, {}, placed, failed, {album});
  EXPECT_EQ(read_tree(out), (Tree{{"Album/20230102_030405_IMG_0001.HEIC", "earlier"},
                                  {"Album/20230102_030405_IMG_0001.MOV", "movie"},
                                  {"Album/IMG_0001_100APPLE_2.HEIC", "collision"},
                                  {"_Removed/Album/IMG_0002.JPG", "gone from the album"},
                                  {"_Removed/Album/IMG_00010.JPG", "another photo"},
                                  {"_Removed/Album/IMG_0001.txt.bak", "x"}}));
}

TEST_F(Prune, SkipsLinkedManagedAndRemovalFolders) {
  SKIP_WITHOUT_LINKS();
  make_tree(tmp.path(), {{"elsewhere/e.jpg", "e"}});
  make_tree(out, {{"A/a.jpg", "a"}, {"B/b.jpg", "b"}, {"real/", ""}});
  fs::create_directory_symlink(tmp / "elsewhere", out / "Linked");
  // The link's target lies inside the output folder and is refused even so; otherwise A's files
  // would land in "real".
  fs::create_directory_symlink(out / "real", out / "_Removed");
  ChannelCapture channels;
  // With no albums and no record only the stray pass has work. The missing folder is passed over
  // without a warning.
  prune(out, {}, {}, placed, failed, {out / "Linked", out / "A", tmp / "elsewhere", out / "Missing"});
  EXPECT_EQ(channels.text(), "   ⚠ skipped a folder pointing outside the destination: " + (out / "Linked").string() +
                                 "\n   ⚠ skipped: the removal folder goes through a symlink/junction: A\n"
                                 "   ⚠ skipped a folder pointing outside the destination: " +
                                 (tmp / "elsewhere").string() + "\n");
  EXPECT_EQ(read_tree(tmp / "elsewhere"), (Tree{{"e.jpg", "e"}}));
  EXPECT_EQ(read_tree(out / "A"), (Tree{{"a.jpg", "a"}}));
  EXPECT_TRUE(fs::is_empty(out / "real"));
}

TEST_F(Prune, LogsNothingWhenNothingMoves) {
  make_tree(out, {{"A/a.jpg", "a"}});
  placed_files({"A/a.jpg"});
  ChannelCapture channels;
  // An unchanged album drops no key, and without a move the summary line is left out too.
  EXPECT_TRUE(prune(out, {{"A", "k"}}, recorded(R"({"k": "A"})"), placed, failed, {out / "A"}).empty());
  EXPECT_EQ(channels.text(), "");
}

// The logger raises the cancel flag at a chosen line, so the Stop lands at a known point.
void cancel_when_logged(const std::string& fragment) {
  // The fragment is captured by value because the logger is called after this function has
  // returned.
  set_logger([fragment](const std::string& text, const std::string&) {
    if (text.find(fragment) != std::string::npos) request_cancel();
  });
}

TEST_F(Prune, StopLeavesEveryItemInPlaceOrMovedWhole) {
  SKIP_WITHOUT_LINKS();
  make_tree(out, {{"G1/a.jpg", "1"}, {"G1/sub/b.jpg", "2"}, {"G2/c.jpg", "3"}, {"S1/x.jpg", "x"},
                  {"S2/y.jpg", "y"}, {"S3/z.jpg", "z"}, {"real/", ""}});
  const StateRecord prev = recorded(R"({"k1": "G1", "k2": "G2"})");

  cancel_when_logged("album gone");  // after the first album's move
  EXPECT_THROW(prune(out, {}, prev, placed, failed, {out / "S1"}), Cancelled);
  // G1 arrived with its subfolder, and G2 was not begun: the Stop is noticed between two items,
  // not within one.
  EXPECT_EQ(read_tree(out / "_Removed"), (Tree{{"G1/a.jpg", "1"}, {"G1/sub/b.jpg", "2"}}));
  EXPECT_EQ(read_tree(out / "G2"), (Tree{{"c.jpg", "3"}}));
  EXPECT_FALSE(fs::exists(out / "G1"));

  // In the stray-file pass: S1 is done, S2's removal folder is refused (that line trips), S3 waits.
  clear_cancel();
  // The first call already made _Removed a real folder, so the link can be put one level below it
  // and blocks S2 alone.
  fs::create_directory_symlink(out / "real", out / "_Removed" / "S2");
  cancel_when_logged("removal folder");
  // The record still lists G1, whose folder is already gone; that must not hinder the second call.
  // Moving G2 logs "album gone" again, but the logger now waits for other words.
  EXPECT_THROW(prune(out, {}, prev, placed, failed, {out / "S1", out / "S2", out / "S3"}), Cancelled);
  EXPECT_EQ(read_tree(out / "_Removed" / "S1"), (Tree{{"x.jpg", "x"}}));
  EXPECT_EQ(read_tree(out / "S2"), (Tree{{"y.jpg", "y"}}));
  EXPECT_EQ(read_tree(out / "S3"), (Tree{{"z.jpg", "z"}}));
  // The second call dropped k1 again and moved what the first left: G2.
  EXPECT_EQ(read_tree(out / "_Removed" / "G2"), (Tree{{"c.jpg", "3"}}));
}

}  // namespace
}  // namespace ae
