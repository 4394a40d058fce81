// The output folder past 260 characters: moving, merging and the state file there, as Windows
// users with deep album folders or a deep destination have them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/backup/moves.h"
#include "engine/backup/state_file.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_walk.h"
#include "tests/support/capture.h"
#include "tests/support/deep_path.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::read_deep_file;
using test::write_deep_file;

// Relative path → content of every file under `root`.
std::map<std::string, std::string> deep_files(const fs::path& root) {
  std::map<std::string, std::string> files;
  // Folders are passed over, so an empty folder left behind or made by mistake does not show in
  // the result.
  platform::walk_folder(root, [&](const fs::path& rel, platform::EntryKind kind) {
    if (kind == platform::EntryKind::file) files[rel.generic_string()] = read_deep_file(root / rel);
  });
  return files;
}

TEST(LongPaths, MergeMovesEveryFileOfADeepAlbumIntoADeepFolder) {
  test::TempDir tmp;
  test::ChannelCapture capture;
  const fs::path src = test::deep_folder(tmp / "old");
  const fs::path dst = test::deep_folder(tmp / "new");
  // Guards the premise of the test: with a short path the rest could pass without touching the
  // limit. ASSERT ends the test here for that reason.
  ASSERT_GT(dst.native().size(), 300u);
  write_deep_file(src / "a.jpg", "A");
  write_deep_file(src / "Inner" / "b.jpg", "B");
  // The one name found on both sides, with different contents: the destination's file keeps its
  // name and the one moved in becomes same_2.jpg.
  write_deep_file(src / "same.jpg", "mine");
  write_deep_file(dst / "same.jpg", "theirs");

  _move_merge(src, dst);
  EXPECT_EQ(deep_files(dst), (std::map<std::string, std::string>{
                                 {"a.jpg", "A"}, {"Inner/b.jpg", "B"}, {"same.jpg", "theirs"}, {"same_2.jpg", "mine"}}));
  // The emptied source folder has to go as well. The status is taken without following links, so
  // even a dangling link under that name would fail the check.
  EXPECT_FALSE(fs::exists(platform::symlink_status(src)));
}

TEST(LongPaths, TheStateFileOfADeepOutputFolderReadsBackAsSaved) {
  test::TempDir tmp;
  const fs::path out = test::deep_folder(tmp.path());
  platform::create_directories(out);
  // Pairs of folder name and key; the state file holds them the other way round, so {"旅行", "k1"}
  // is read back as "k1":"旅行".
  const CurrentAlbums albums = {{"旅行", "k1"}, {"Family", "k2"}};
  save_state(out, albums, StateRecord{});
  const StateRecord loaded = load_state(out);
  EXPECT_EQ(loaded.albums.dump(), R"({"k1":"旅行","k2":"Family"})");
  // No temporary file may stay beside the state file once the save is done.
  EXPECT_FALSE(fs::exists(platform::symlink_status(out / "_album_state.json.tmp")));
}

}  // namespace
}  // namespace ae
