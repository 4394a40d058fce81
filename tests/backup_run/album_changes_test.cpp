// Albums changed on the phone between two backups: the folders follow, and nothing is lost.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using Identities = std::set<std::pair<dev_t, ino_t>>;

// An album's key stays the same while its path changes, so folders are compared by key. The files
// are compared by device and inode, so a fresh copy with equal bytes does not pass for the
// original file.
class AlbumChanges : public BackupRunTest {
 protected:
  // The files of every album folder, by album key.
  std::map<std::string, Identities> by_key() const {
    std::map<std::string, Identities> files;
    const AlbumIndex library = read_library();
    // The albums come from the phone's current library, so a deleted album is absent, and one
    // without a folder in the output gets an empty set.
    for (const auto& [path, key] : library.album_keys) files[key] = files_in(out_ / path);
    return files;
  }
  std::string path_of(const std::string& key) const {
    // album_keys maps path to key, so the way back is a search. An album that is no longer on the
    // phone gives an empty string.
    for (const auto& [path, k] : read_library().album_keys)
      if (k == key) return path;
    return {};
  }
  // at() throws for an unknown path, so a wrong title ends the test instead of giving an empty
  // key.
  std::string key_of(const std::string& path) const { return read_library().album_keys.at(path); }
};

// The steps share one phone and one output folder and build on each other, so their order matters:
// the album deleted as 家族旅行 is the one that was called 🐶 Dogs 🐾 before the swap.
TEST_F(AlbumChanges, FoldersFollowRenamesMovesSwapsAndDeletes) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  // The keys are read before the first edit, while the original paths still lead to the albums.
  const std::string kids = key_of((fs::path("Family") / "Kids").string());
  const std::string trip = key_of("Trip");
  const std::string family_trip = key_of("家族旅行");
  const std::string dogs = key_of("🐶 Dogs 🐾");

  struct Step {
    std::string name;
    std::function<void(samplelib::PhotosApp&)> edit;
    std::vector<std::string> options;
    std::function<void()> check;
  };
  const std::vector<Step> steps = {
      {"rename", [](auto& app) { app.rename_album("Family/Kids", "Kinder"); }, {},
       [&] {
         EXPECT_EQ(path_of(kids), (fs::path("Family") / "Kinder").string());
         EXPECT_FALSE(fs::exists(out_ / "Family" / "Kids"));
       }},
      {"move into a folder", [](auto& app) { app.move_album("Trip", "旅行"); }, {},
       [&] {
         EXPECT_EQ(path_of(trip), (fs::path("旅行") / "Trip").string());
         EXPECT_FALSE(fs::exists(out_ / "Trip"));
       }},
      {"swap two names",
       [](auto& app) {
         // The third name keeps the two albums from sharing a title on the way. The backup runs
         // after all three edits and sees only the finished swap.
         app.rename_album("家族旅行", "tmp");
         app.rename_album("🐶 Dogs 🐾", "家族旅行");
         app.rename_album("tmp", "🐶 Dogs 🐾");
       },
       {},
       [&] {
         EXPECT_EQ(path_of(family_trip), "🐶 Dogs 🐾");
         EXPECT_EQ(path_of(dogs), "家族旅行");
       }},
      {"delete without prune", [](auto& app) { app.delete_album("家族旅行"); }, {},
       [&] { EXPECT_FALSE(files_in(out_ / "家族旅行").empty()); }},
      {"the same delete with prune", [](auto&) {}, {"--prune"},
       [&] {
         // The last step edits nothing; the album was deleted in the step before, and only --prune
         // makes its folder move below _Removed.
         EXPECT_FALSE(fs::exists(out_ / "家族旅行"));
         EXPECT_FALSE(files_in(out_ / "_Removed" / "家族旅行").empty());
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Taken before the edit, so the loop after the backup can compare each key with its earlier
    // files wherever the folder is now.
    const auto before = by_key();
    auto app = photos_app();
    step.edit(app);
    std::vector<std::string> options = {"--refresh-db"};
    options.insert(options.end(), step.options.begin(), step.options.end());
    const auto r = backup(options);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Every album still on the phone shows the very files it showed before, wherever it went.
    for (const auto& [key, files] : by_key()) {
      if (before.contains(key)) {
        EXPECT_EQ(files, before.at(key)) << path_of(key);
      }
    }
    step.check();
  }
  EXPECT_FALSE(fs::exists(out_ / "_rename_tmp"));
}

TEST_F(AlbumChanges, APhotoTakenOutOfAnAlbumMovesToTheRemovedFolderWithPrune) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  // Only members with a file on the phone are of use, since the test follows one of them into the
  // cache and the album folder.
  const auto members = on_phone(album("ローマ"));
  ASSERT_FALSE(members.empty());
  const fs::path rome = out_ / "旅行" / "ヨーロッパ" / "ローマ";
  // A name in the album folder need not match the asset's, so the file is found by its identity
  // with the cached one. An empty path means that the album does not hold the asset.
  const auto name_of = [&](const std::string& asset) {
    for (const auto& e : fs::directory_iterator(rome))
      if (identity(e.path()) == identity(cached(asset))) return e.path().filename();
    return fs::path();
  };
  // Looked up while the photo is still in the album, because the checks after pruning need the
  // name.
  const fs::path name = name_of(members.front());
  ASSERT_FALSE(name.empty());

  photos_app().remove_from_album("旅行/ヨーロッパ/ローマ", members.front());
  auto r = backup({"--refresh-db"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(rome / name));  // without prune nothing moves

  r = backup({"--prune"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(rome / name));
  const fs::path removed = out_ / "_Removed" / "旅行" / "ヨーロッパ" / "ローマ" / name;
  // The same inode as the cached file shows that the photo was moved, not copied, and that the
  // cache still has it.
  EXPECT_EQ(identity(removed), identity(cached(members.front())));
  EXPECT_NE(r.out.find("   🗑 1 items moved to _Removed (nothing deleted)\n"), std::string::npos) << r.out;
  // Starts at the second member, as the first is the one taken out; the rest must still be in the
  // album.
  for (auto it = members.begin() + 1; it != members.end(); ++it) EXPECT_FALSE(name_of(*it).empty()) << *it;
}

}  // namespace
}  // namespace ae::test
