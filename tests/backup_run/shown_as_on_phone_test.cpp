// The backup shows what the phone's Photos app shows: hidden photos only in the hidden folder,
// the favourites in their own folder, of a burst only its pick among the unsorted items.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/library/edit_renders.h"
#include "engine/library/shown_items.h"
#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using Identities = std::set<std::pair<dev_t, ino_t>>;

// Compares folders as sets of device and inode pairs, not by name: a photo counts as shown where
// the cached file itself is linked, whatever it is called there, and a copy would not count.
class ShownAsOnPhone : public BackupRunTest {
 protected:
  // Identities of the cached files of these items, of their Live Photo movies and of their edits.
  template <class Items>
  Identities cached_ids(const Items& items) const {
    Identities ids;
    for (const auto& item : items) {
      const std::string path(item);
      std::vector<std::string> files = edit_renders(path);
      files.push_back(path);
      // The movie has the item's path with another extension: a/IMG_1.HEIC gives a/IMG_1.MOV. Most
      // candidates may not exist, so the loop below keeps just those that are in the cache.
      files.push_back(path.substr(0, path.rfind('.')) + ".MOV");
      for (const std::string& file : files)
        if (fs::exists(cached(file))) ids.insert(identity(cached(file)));
    }
    return ids;
  }
  // Every shown folder but the hidden one: albums, the unsorted tree, media types, favourites.
  Identities shown_outside_hidden() const {
    Identities ids;
    for (const auto& e : fs::directory_iterator(out_)) {
      const auto name = e.path().filename();
      // The cache holds the photo's file even while it is hidden, and _Removed holds retired
      // names; counting either would make a hidden photo look as if it were still shown.
      if (!e.is_directory() || name == "_Hidden" || name == "_cache_DCIM" || name == "_Removed") continue;
      ids.merge(files_below(e.path()));
    }
    return ids;
  }
};

TEST_F(ShownAsOnPhone, AHiddenFavouriteLeavesEveryFolderButTheHiddenOneAndComesBackWhenShown) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  const std::string photo = on_phone(album("ローマ")).front();
  // Taken once from the cache and used through every later run: the test follows this one file
  // from folder to folder.
  const auto id = identity(cached(photo));
  const fs::path rome = out_ / "旅行" / "ヨーロッパ" / "ローマ";
  ASSERT_TRUE(files_in(rome).contains(id));

  // Made a favourite before it is hidden, so that hiding has to take it out of two places, the
  // album and _Favorites.
  photos_app().set_favorite(photo, true);
  ASSERT_EQ(backup({"--refresh-db"}).status, 0);
  EXPECT_TRUE(files_in(out_ / "_Favorites").contains(id));

  photos_app().set_hidden(photo, true);
  // A dry run tells what would go and takes nothing out.
  auto r = backup({"--refresh-db", "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("names of hidden photos would be taken out of the albums"), std::string::npos) << r.out;
  // The dry run has announced the removal, yet the album must still hold the name; the real run
  // below is the one that takes it out.
  EXPECT_TRUE(files_in(rome).contains(id));

  r = backup();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(shown_outside_hidden().contains(id)) << r.out;
  EXPECT_TRUE(files_in(out_ / "_Hidden").contains(id));
  EXPECT_NE(r.out.find("names of hidden photos taken out of the albums and other folders"), std::string::npos) << r.out;
  // The rest of the album stays as it was.
  for (const std::string& other : on_phone(album("ローマ"))) {
    if (other == photo) continue;
    EXPECT_TRUE(files_in(rome).contains(identity(cached(other)))) << other;
  }
  EXPECT_EQ(backup({"--verify"}).status, 0);

  photos_app().set_hidden(photo, false);
  ASSERT_EQ(backup({"--refresh-db"}).status, 0);
  EXPECT_TRUE(files_in(rome).contains(id));
  EXPECT_TRUE(files_in(out_ / "_Favorites").contains(id));
  EXPECT_TRUE(files_in(out_ / "_Hidden").contains(id));  // nothing moves without prune

  // Prune is what retires the stale name, and it moves it to the same folder name below _Removed
  // instead of deleting it.
  r = backup({"--prune"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(files_in(out_ / "_Hidden").contains(id));
  EXPECT_TRUE(files_in(out_ / "_Removed" / "_Hidden").contains(id));
}

// The expected sets come from the engine's own shown_items, so this checks that the review and the
// folders agree with that selection, not that the selection itself is right.
TEST_F(ShownAsOnPhone, FavouritesBurstsAndTheReviewsCounts) {
  start_phone(small_phone());
  const AlbumIndex library = read_library();
  const ShownItems shown = shown_items(library);
  // Guards on the sample library: with nothing hidden, favourite or edited, the comparisons
  // further down would hold without showing anything.
  ASSERT_FALSE(shown.hidden.empty());
  ASSERT_FALSE(shown.favorites.empty());
  ASSERT_FALSE(library.edited.empty());
  // Exactly one, because the review line expected below spells out "bursts: 1" and the folder
  // checks look at this burst alone.
  ASSERT_EQ(shown.bursts.size(), 1u);
  const BurstGroup& burst = shown.bursts.front();

  const auto review = backup({"--list"});
  ASSERT_EQ(review.status, 0) << review.err;
  for (const std::string& line :
       {"   hidden: " + std::to_string(shown.hidden.size()) + " (kept out of the albums, only in the hidden folder)\n",
        "   favorites: " + std::to_string(shown.favorites.size()) + "\n",
        "   edited: " + std::to_string(library.edited.size()) + " (each backed up as the original and, beside it, the edit as \"…_edited\")\n",
        "   bursts: 1 (their " + std::to_string(burst.frames.size()) + " frames not picked go into a folder per burst)\n"})
    EXPECT_NE(review.out.find(line), std::string::npos) << line << review.out;

  ASSERT_EQ(backup().status, 0);
  EXPECT_EQ(files_in(out_ / "_Favorites"), cached_ids(shown.favorites));
  EXPECT_EQ(files_in(out_ / "_Hidden"), cached_ids(shown.hidden));
  const Identities frames = cached_ids(burst.frames);
  // With no cached frames, the loops over them would check nothing.
  ASSERT_FALSE(frames.empty());
  // The frames set aside have a folder of their own in the unsorted tree, and no other place.
  const fs::path month = out_ / "_Unsorted" / burst.name.substr(6, 4) / (burst.name.substr(6, 4) + "-" + burst.name.substr(10, 2));
  EXPECT_EQ(files_in(month / burst.name), frames);
  Identities elsewhere = files_below(out_ / "_Unsorted");
  // Once the frames are taken away, the rest of the tree must equal the unsorted items exactly, so
  // a missing item fails the comparison as much as an extra one does.
  for (const auto& f : frames) elsewhere.erase(f);
  EXPECT_EQ(elsewhere, cached_ids(shown.unsorted));
  for (const auto& f : frames) EXPECT_FALSE(files_below(out_ / "_MediaTypes").contains(f));

  // A fresh output folder, as out_ already has its _Favorites from the run above.
  const fs::path plain = dir_ / "plain";
  ASSERT_EQ(backup({"--favorites", "off"}, plain).status, 0);
  EXPECT_FALSE(fs::exists(plain / "_Favorites"));
}

TEST_F(ShownAsOnPhone, LeavingHiddenItemsOutFetchesNoneAndRetiresTheHiddenFolder) {
  start_phone(small_phone());
  const AlbumIndex library = read_library();
  const ShownItems shown = shown_items(library);
  ASSERT_EQ(backup().status, 0);
  // Remembered before the second run, to show afterwards that _Removed/_Hidden holds the very same
  // files.
  const Identities hidden = files_in(out_ / "_Hidden");
  ASSERT_FALSE(hidden.empty());

  auto r = backup({"--hidden", "skip"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(out_ / "_Hidden"));
  EXPECT_EQ(files_in(out_ / "_Removed" / "_Hidden"), hidden);
  EXPECT_NE(r.out.find("hidden photos are left out: _Hidden moved into _Removed (nothing deleted)"), std::string::npos)
      << r.out;

  // The cache in out_ already has the hidden items from the first run. Only a new folder can show
  // that skipping them keeps them from being fetched.
  const fs::path other = dir_ / "other";
  r = backup({"--hidden", "skip"}, other);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string_view item : shown.hidden) {
    EXPECT_FALSE(fs::exists(other / "_cache_DCIM" / std::string(item))) << item;
    const std::string movie = std::string(item.substr(0, item.rfind('.'))) + ".MOV";
    // Checked just for items with a movie on the phone; for the others its absence would say
    // nothing.
    if (fs::exists(phone_ / movie)) {
      EXPECT_FALSE(fs::exists(other / "_cache_DCIM" / movie)) << item;
    }
  }
  EXPECT_FALSE(fs::exists(other / "_Hidden"));
  EXPECT_EQ(backup({"--verify"}, other).status, 0);
}

TEST_F(ShownAsOnPhone, TheNewFoldersFollowALanguageSwitch) {
  start_phone(small_phone());
  ASSERT_EQ(backup({"--lang", "ja"}).status, 0);
  // Keeping the identities lets the checks after the switch tell moved names from new copies,
  // which would have other inodes.
  const Identities hidden = files_in(out_ / "_非表示");
  const Identities favorites = files_in(out_ / "_お気に入り");
  ASSERT_FALSE(hidden.empty());
  ASSERT_FALSE(favorites.empty());

  // Without --lang this run uses the English names, so the Japanese folders must be gone and their
  // files found under the new ones.
  ASSERT_EQ(backup().status, 0);
  EXPECT_FALSE(fs::exists(out_ / "_非表示"));
  EXPECT_FALSE(fs::exists(out_ / "_お気に入り"));
  EXPECT_EQ(files_in(out_ / "_Hidden"), hidden);
  EXPECT_EQ(files_in(out_ / "_Favorites"), favorites);
  EXPECT_EQ(backup({"--verify"}).status, 0);
}

}  // namespace
}  // namespace ae::test
