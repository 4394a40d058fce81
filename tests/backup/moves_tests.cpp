// Moving without loss: the move across volumes, numbered names and the merge of one folder into
// another, on real files and links.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backup/moves.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"
#include "engine/platform/rename_no_replace.h"
#include "tests/backup/file_tree.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::ChannelCapture;
using test::make_tree;
using test::read_file;
using test::read_tree;
using test::TempDir;
using test::Tree;
using test::write_file;

#ifndef _WIN32
// Lays out a small tree on disk, moves something and compares the whole tree that results, so a
// lost, doubled or leftover file shows up as well as a misplaced one. The first half needs a
// second volume and POSIX calls and is left out on Windows; there a plain rename is impossible,
// which forces a copy. The other half stays within temporary folders and also checks the messages,
// through a capture of the log or a logger set for one test.
int error_of(const std::function<void()>& move) {
  try {
    move();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  // No error gives 0, so a check for EXDEV also fails when the move unexpectedly succeeds.
  return 0;
}

// /dev/shm is a memory file system on every Linux machine, so a move there crosses volumes.
class CrossVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat a {}, b {};
    // The device numbers decide, not the paths. After a skip the folder `other` was never made,
    // which remove_all in TearDown accepts.
    if (::stat(tmp.path().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
      GTEST_SKIP() << "no second volume: /dev/shm is missing or on the same device as the temporary folder";
    fs::create_directories(other);
  }
  void TearDown() override { fs::remove_all(other); }
  TempDir tmp;
  // Initialized from `tmp`, so it must be declared after it. It lies outside the temporary folder
  // and needs its own removal.
  const fs::path other = fs::path("/dev/shm") / tmp.path().filename();
};

TEST_F(CrossVolume, CopiesWholeThenRemovesTheSource) {
  SKIP_WITHOUT_LINKS();
  make_tree(tmp.path(), {{"album/a.jpg", "A"}, {"album/sub/b.jpg", "B"}, {"single.jpg", "S"}});
  // A relative target: the moved link must still read "a.jpg", not the full path it leads to.
  fs::create_symlink("a.jpg", tmp / "album" / "link");
  // A day earlier, so that a time kept by the move can be told from the time of the copy.
  const auto when = fs::last_write_time(tmp / "album" / "a.jpg") - std::chrono::hours(24);
  fs::last_write_time(tmp / "album" / "a.jpg", when);
  fs::permissions(tmp / "single.jpg", fs::perms::owner_read | fs::perms::owner_write);

  // Shows that a plain rename fails here, so the moves that follow have to copy.
  EXPECT_EQ(error_of([&] { platform::rename_no_replace(tmp / "album", other / "album"); }), EXDEV);  // no rename here
  ASSERT_TRUE(move_to_free_name(tmp / "album", other / "album"));
  ASSERT_TRUE(move_to_free_name(tmp / "single.jpg", other / "single.jpg"));
  EXPECT_EQ(read_tree(tmp.path()), Tree{});
  EXPECT_EQ(read_tree(other), (Tree{{"album/a.jpg", "A"}, {"album/sub/b.jpg", "B"}, {"album/link", "-> a.jpg"},
                                    {"single.jpg", "S"}}));
  EXPECT_EQ(fs::last_write_time(other / "album" / "a.jpg"), when);
  EXPECT_EQ(fs::status(other / "single.jpg").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CrossVolume, LeavesATakenNameAndTheSourceAlone) {
  make_tree(tmp.path(), {{"album/a.jpg", "A"}});
  make_tree(other, {{"album/z.jpg", "Z"}});
  // A taken name is an answer, not an error: the result is false and the two folders are not
  // merged.
  EXPECT_FALSE(move_to_free_name(tmp / "album", other / "album"));
  EXPECT_EQ(read_tree(tmp.path()), (Tree{{"album/a.jpg", "A"}}));
  EXPECT_EQ(read_tree(other), (Tree{{"album/z.jpg", "Z"}}));
}

// A socket file cannot be opened for reading, even with every right, so the copy fails there.
void make_socket_file(const fs::path& p) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path is a fixed array; the strict comparison leaves a byte for the terminating zero that
  // strcpy adds.
  ASSERT_LT(p.native().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, p.c_str());
  // bind creates the file, and closing the descriptor leaves it in place.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

TEST_F(CrossVolume, AFailedCopyKeepsTheSourceAndRemovesThePart) {
  make_tree(tmp.path(), {{"album/a.jpg", "A"}, {"album/sub/b.jpg", "B"}});
  make_socket_file(tmp / "album" / "sub" / "z.sock");
  EXPECT_THROW(move_to_free_name(tmp / "album", other / "album"), std::system_error);
  EXPECT_EQ(read_tree(tmp.path()), (Tree{{"album/a.jpg", "A"}, {"album/sub/b.jpg", "B"}}));
  // The expected tree above has no entry for the socket, so its survival is checked here.
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(tmp / "album" / "sub" / "z.sock")));
  // Whatever was copied before the failure has to be gone again.
  EXPECT_FALSE(fs::exists(other / "album"));
}

#endif  // _WIN32

// Fixes the language, since messages are compared word for word, and captures the log.
class Moves : public ::testing::Test {
 protected:
  Moves() { set_language("en"); }
  ~Moves() override { set_language_default(); }
  TempDir tmp;
  ChannelCapture channels;
};

TEST_F(Moves, MoveWithoutLossTakesTheFirstFreeNameOrMergesOneFile) {
  struct Case {
    const char* name;
    Tree before;
    std::string src, dst;
    std::string result;
    Tree after;
  };
  // The number starts at 2 and goes before the last dot: a.b.c becomes a.b_2.c. Leading dots start
  // no extension, so .hidden becomes .hidden_2. The emptied folder s/ stays.
  const std::vector<Case> cases = {
      {"free", {{"s/a.jpg", "A"}, {"d/", ""}}, "s/a.jpg", "d/a.jpg", "d/a.jpg", {{"d/a.jpg", "A"}, {"s/", ""}}},
      {"different file", {{"s/a.jpg", "A"}, {"d/a.jpg", "X"}}, "s/a.jpg", "d/a.jpg", "d/a_2.jpg",
       {{"d/a.jpg", "X"}, {"d/a_2.jpg", "A"}, {"s/", ""}}},
      {"numbered taken", {{"s/a.jpg", "A"}, {"d/a.jpg", "X"}, {"d/a_2.jpg", "Y"}}, "s/a.jpg", "d/a.jpg", "d/a_3.jpg",
       {{"d/a.jpg", "X"}, {"d/a_2.jpg", "Y"}, {"d/a_3.jpg", "A"}, {"s/", ""}}},
      {"last dot", {{"s/a.b.c", "A"}, {"d/a.b.c", "X"}}, "s/a.b.c", "d/a.b.c", "d/a.b_2.c",
       {{"d/a.b.c", "X"}, {"d/a.b_2.c", "A"}, {"s/", ""}}},
      {"dot file", {{"s/.hidden", "A"}, {"d/.hidden", "X"}}, "s/.hidden", "d/.hidden", "d/.hidden_2",
       {{"d/.hidden", "X"}, {"d/.hidden_2", "A"}, {"s/", ""}}},
      {"dots only before", {{"s/..x", "A"}, {"d/..x", "X"}}, "s/..x", "d/..x", "d/..x_2",
       {{"d/..x", "X"}, {"d/..x_2", "A"}, {"s/", ""}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    make_tree(dir.path(), c.before);
    EXPECT_EQ(move_without_loss(dir / c.src, dir / c.dst), dir / c.result) << c.name;
    EXPECT_EQ(read_tree(dir.path()), c.after) << c.name;
  }
}

TEST_F(Moves, MoveWithoutLossDropsOnlyASurplusNameOfOneFile) {
  SKIP_WITHOUT_LINKS();
  // "gone" has no trailing slash and so is an empty file; the link to gone/x made further down
  // cannot resolve.
  make_tree(tmp.path(), {{"s/a.jpg", "A"}, {"d/", ""}, {"gone", ""}});
  // Two names of one file: dropping the source name loses nothing, so no a_2.jpg appears.
  fs::create_hard_link(tmp / "s" / "a.jpg", tmp / "d" / "a.jpg");
  EXPECT_EQ(move_without_loss(tmp / "s" / "a.jpg", tmp / "d" / "a.jpg"), tmp / "d" / "a.jpg");
  EXPECT_FALSE(fs::exists(tmp / "s" / "a.jpg"));
  EXPECT_EQ(read_file(tmp / "d" / "a.jpg"), "A");

  // One directory entry under two spellings is never removed as its own surplus name.
  EXPECT_EQ(move_without_loss(tmp / "d" / "a.jpg", tmp / "d" / "." / "a.jpg"), tmp / "d" / "." / "a.jpg");
  EXPECT_EQ(read_file(tmp / "d" / "a.jpg"), "A");

  // A dangling link under the name is taken, never replaced.
  fs::create_symlink(tmp / "gone" / "x", tmp / "d" / "b.jpg");
  write_file(tmp / "s" / "b.jpg", "B");
  EXPECT_EQ(move_without_loss(tmp / "s" / "b.jpg", tmp / "d" / "b.jpg"), tmp / "d" / "b_2.jpg");
  EXPECT_TRUE(fs::is_symlink(tmp / "d" / "b.jpg"));
}

TEST_F(Moves, MoveWithoutLossFailsWhenEveryNumberedNameIsTaken) {
  make_tree(tmp.path(), {{"s/a", "A"}, {"d/a", "X"}});
  // Together with `a` itself this takes the names up to a_9999, where the search gives up.
  for (int i = 2; i <= 9999; ++i) write_file(tmp / "d" / ("a_" + std::to_string(i)), "");
  try {
    move_without_loss(tmp / "s" / "a", tmp / "d" / "a");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // The text also tells this error from a std::system_error, which is a std::runtime_error too.
    EXPECT_EQ(std::string(e.what()), "could not find a free name for: " + (tmp / "d" / "a").string());
  }
  EXPECT_EQ(read_file(tmp / "s" / "a"), "A");
}

// A large folder merged slowly (a clock that moves on by 0.5 s at every reading) shows its count
// at least every two seconds, and the line is closed at the end; a quick one shows none.
TEST_F(Moves, ALongMergeCountsAsItGoes) {
  for (int i = 0; i < 40; ++i) write_file(tmp / "src" / "sub" / ("IMG_" + std::to_string(i) + ".JPG"), "x");
  // The target subfolder already exists, so `sub` cannot move as a whole and its 40 files have to
  // be merged into it.
  fs::create_directories(tmp / "dst" / "sub");
  test::FakeClock slow;
  std::vector<double> counted;
  set_logger([&](const std::string& text, const std::string& end) {
    if (text.starts_with("\r   merging folders… ")) counted.push_back(slow.time());
    // A non-empty `end` closes the line, and by then the count has to be complete.
    if (!end.empty()) {
      EXPECT_EQ(text, "\r   merging folders… 40 files");
    }
  });
  slow.tick = 0.5;
  _move_merge(tmp / "src", tmp / "dst");
  slow.tick = 0;
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "dst" / "sub"), {}), 40);
  // Keeps the loop below from passing on an empty list. At one clock reading per file, 40 files
  // would span 20 seconds.
  ASSERT_GE(counted.size(), 8u);
  // The slack is one tick of the clock: an interval that runs out between two readings is noticed
  // only at the next.
  for (std::size_t i = 1; i < counted.size(); ++i) EXPECT_LE(counted[i] - counted[i - 1], PROGRESS_SECONDS + 0.5) << i;

  counted.clear();
  // These names are already taken in dst/sub, so the files are again merged singly, but with the
  // clock standing still no count is due.
  for (int i = 0; i < 40; ++i) write_file(tmp / "again" / ("IMG_" + std::to_string(i) + ".JPG"), "y");
  _move_merge(tmp / "again", tmp / "dst" / "sub");
  EXPECT_TRUE(counted.empty());
}

TEST_F(Moves, MergeKeepsEveryFileAndLeavesLinksWhereTheyAre) {
  SKIP_WITHOUT_LINKS();
  make_tree(tmp.path(), {{"src/same.jpg", "S"}, {"src/other.jpg", "new"}, {"src/sub/deep.jpg", "D"},
                         {"src/only.jpg", "O"}, {"dst/other.jpg", "old"}, {"dst/sub/", ""}, {"target/t", "T"}});
  fs::create_hard_link(tmp / "src" / "same.jpg", tmp / "dst" / "same.jpg");
  fs::create_directory_symlink(tmp / "target", tmp / "src" / "linked");
  fs::create_directory_symlink(tmp / "target", tmp / "dst" / "taken");
  // Its name in dst belongs to a link to a folder. Following that link would put the file into
  // `target`, so it stays in src.
  write_file(tmp / "src" / "taken", "kept in place");

  _move_merge(tmp / "src", tmp / "dst");
  // src remains only for the two skipped entries; its emptied `sub` is gone.
  EXPECT_EQ(read_tree(tmp.path()),
            (Tree{{"src/linked", "-> " + (tmp / "target").string()}, {"src/taken", "kept in place"},
                  {"dst/same.jpg", "S"}, {"dst/other.jpg", "old"}, {"dst/other_2.jpg", "new"}, {"dst/sub/deep.jpg", "D"},
                  {"dst/only.jpg", "O"}, {"dst/taken", "-> " + (tmp / "target").string()}, {"target/t", "T"}}));
  // In listing order, which the platform decides.
  EXPECT_TRUE(channels.logged("   ⚠ skipped: the destination is a symlink/junction: " + (tmp / "dst" / "taken").string() + "\n"));
  EXPECT_TRUE(channels.logged("   ⚠ skipped a symlink/junction: " + (tmp / "src" / "linked").string() + "\n"));
  // Only the two skips are reported; the new name other_2.jpg is not.
  EXPECT_EQ(std::count(channels.text().begin(), channels.text().end(), '\n'), 2);
}

TEST_F(Moves, MergeRefusesLinksAndAFolderIntoItself) {
  SKIP_WITHOUT_LINKS();
  make_tree(tmp.path(), {{"a/x", "X"}, {"real/", ""}});
  fs::create_directory_symlink(tmp / "real", tmp / "link");
  // No case may change anything, so one tree serves them all.
  const Tree before = read_tree(tmp.path());
  struct Case {
    fs::path src, dst;
    std::string message;
  };
  // `x` does not exist, so x/../a means the folder `a` only once the path is normalized; a/sub
  // does not exist yet either.
  const std::vector<Case> cases = {
      {tmp / "link", tmp / "b", "   ⚠ skipped a symlink/junction: " + (tmp / "link").string()},
      {tmp / "a", tmp / "link", "   ⚠ skipped: the destination is a symlink/junction: " + (tmp / "link").string()},
      {tmp / "a", tmp / "x" / ".." / "a",
       "   ⚠ skipped: a folder cannot be moved into itself: " + (tmp / "a").string() + " → " + (tmp / "x" / ".." / "a").string()},
      {tmp / "a", tmp / "a" / "sub",
       "   ⚠ skipped: a folder cannot be moved into itself: " + (tmp / "a").string() + " → " + (tmp / "a" / "sub").string()},
  };
  for (const Case& c : cases) {
    // A capture of its own for each case, so the text holds that case's message alone.
    ChannelCapture capture;
    _move_merge(c.src, c.dst);
    EXPECT_EQ(capture.text(), c.message + "\n");
    EXPECT_EQ(read_tree(tmp.path()), before) << c.message;
  }
}

TEST_F(Moves, MergeMovesAWholeFolderToAFreeName) {
  make_tree(tmp.path(), {{"a/x", "X"}, {"a/sub/y", "Y"}});
  // Neither `new` nor `parents` exists beforehand; the merge has to create them.
  _move_merge(tmp / "a", tmp / "new" / "parents" / "a");
  EXPECT_EQ(read_tree(tmp.path()), (Tree{{"new/parents/a/x", "X"}, {"new/parents/a/sub/y", "Y"}}));
  EXPECT_EQ(channels.text(), "");
}

}  // namespace
}  // namespace ae
