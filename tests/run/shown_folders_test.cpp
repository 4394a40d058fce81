// Phase 4 places what the Photos app shows apart from the library: hidden photos only in the hidden
// folder (hidden from Explorer itself on Windows), the favourites in theirs, the frames of a burst
// that the library sets aside in a folder of their own; a photo hidden since the last backup leaves
// the folders that showed it.
#include <gtest/gtest.h>

#include <set>

#include "engine/frame/language.h"
#include "engine/platform/links.h"
#include "engine/run/organize_phase.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace ae {
namespace {
namespace fs = std::filesystem;

const std::string TRIP_PHOTO = "DCIM/100APPLE/IMG_0001.JPG";  // in Trip, a favourite; hidden in the second library
const std::string FAVORITE = "DCIM/100APPLE/IMG_0002.JPG";    // in Trip, a favourite
const std::string PICK = "DCIM/100APPLE/IMG_0003.JPG";        // a burst's pick
const std::string FRAME = "DCIM/100APPLE/IMG_0004.JPG";       // a frame the library sets aside
constexpr double MAY_17 = 1715940900.0;                        // 2024-05-17 10:15:00

// The library, with the Trip photo hidden or not.
ReviewResult library(bool hidden) {
  ReviewResult review;
  AlbumIndex& index = review.index;
  for (const std::string& item : {TRIP_PHOTO, FAVORITE, PICK, FRAME}) {
    const std::string_view path = *index.all_files.insert(item).first;
    index.dates.insert_or_assign(path, MAY_17);
  }
  const auto view = [&](const std::string& item) { return std::string_view(*index.all_files.find(item)); };
  index.albums["Trip"].push_back(FAVORITE);
  (hidden ? index.hidden_members["Trip"] : index.albums["Trip"]).push_back(TRIP_PHOTO);
  index.album_keys["Trip"] = "TRIP";
  if (hidden) index.hidden.insert(view(TRIP_PHOTO));
  index.favorites = {view(TRIP_PHOTO), view(FAVORITE)};
  index.bursts["B1"] = {{view(PICK), true}, {view(FRAME), false}};
  review.shown = shown_items(index);
  return review;
}

class ShownFolders : public ::testing::Test {
 protected:
  ShownFolders() {
    fill_cache();
    options.lang = "en";
    set_language("en");
  }
  void fill_cache() const {
    for (const std::string& item : {TRIP_PHOTO, FAVORITE, PICK, FRAME}) test::write_file(folders.cache / item, item);
  }
  ~ShownFolders() override { set_language("ja"); }

  // The cached items that the folder shows, by identity.
  std::set<std::string> shown_in(const fs::path& folder) const {
    std::set<std::string> items;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      for (const std::string& item : {TRIP_PHOTO, FAVORITE, PICK, FRAME})
        if (platform::same_file(e.path(), folders.cache / item)) items.insert(item);
    return items;
  }
  std::set<std::string> shown_below(const fs::path& folder) const {
    std::set<std::string> items;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
      if (e.is_directory()) items.merge(shown_in(e.path()));
    items.merge(shown_in(folder));
    return items;
  }

  test::TempDir dir;
  BackupFolders folders{dir / "out", dir / "out" / "_cache_DCIM"};
  const fs::path& out = folders.out;
  RunOptions options;
};

TEST_F(ShownFolders, AHiddenFavouriteIsOnlyInTheHiddenFolderAndABurstShowsItsPick) {
  test::ChannelCapture quiet;
  organize_phase(options, folders, library(false), 0);
  const fs::path month = out / "_Unsorted" / "2024" / "2024-05";
  EXPECT_EQ(shown_in(out / "Trip"), (std::set<std::string>{TRIP_PHOTO, FAVORITE}));
  EXPECT_EQ(shown_in(out / "_Favorites"), (std::set<std::string>{TRIP_PHOTO, FAVORITE}));
  EXPECT_EQ(shown_in(month), std::set<std::string>{PICK});
  EXPECT_EQ(shown_in(month / "Burst 20240517_101500"), std::set<std::string>{FRAME});
  EXPECT_FALSE(fs::exists(out / "_Hidden"));

  organize_phase(options, folders, library(true), 0);
  EXPECT_EQ(shown_in(out / "Trip"), std::set<std::string>{FAVORITE});
  EXPECT_EQ(shown_in(out / "_Favorites"), std::set<std::string>{FAVORITE});
  EXPECT_EQ(shown_in(out / "_Hidden"), std::set<std::string>{TRIP_PHOTO});
  EXPECT_FALSE(fs::exists(out / "_Removed"));
  EXPECT_TRUE(quiet.logged("   2 names of hidden photos taken out of the albums and other folders")) << quiet.text();
#ifdef _WIN32
  // The folder is hidden; the photo in it keeps its attributes, which its album names share.
  EXPECT_TRUE(GetFileAttributesW((out / "_Hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(GetFileAttributesW((folders.cache / TRIP_PHOTO).c_str()) & FILE_ATTRIBUTE_HIDDEN);
#endif
}

TEST_F(ShownFolders, LeftOutHiddenPhotosMoveIntoTheRemovedFolderWithTheHiddenFolder) {
  test::ChannelCapture quiet;
  organize_phase(options, folders, library(true), 0);
  ASSERT_EQ(shown_in(out / "_Hidden"), std::set<std::string>{TRIP_PHOTO});

  options.hidden = HiddenItems::skip;
  options.favorites = false;
  organize_phase(options, folders, library(true), 0);
  EXPECT_FALSE(fs::exists(out / "_Hidden"));
  EXPECT_EQ(shown_in(out / "_Removed" / "_Hidden"), std::set<std::string>{TRIP_PHOTO});
  // The favourites folder stays as the last backup left it.
  EXPECT_EQ(shown_in(out / "_Favorites"), std::set<std::string>{FAVORITE});

  // Hidden since the last backup and left out: its names go into the removed folder, not away.
  fs::remove_all(out);
  fill_cache();
  options = RunOptions{};
  options.lang = "en";
  organize_phase(options, folders, library(false), 0);
  options.hidden = HiddenItems::skip;
  organize_phase(options, folders, library(true), 0);
  EXPECT_EQ(shown_in(out / "Trip"), std::set<std::string>{FAVORITE});
  EXPECT_EQ(shown_in(out / "_Removed" / "Trip"), std::set<std::string>{TRIP_PHOTO});
  EXPECT_EQ(shown_in(out / "_Removed" / "_Favorites"), std::set<std::string>{TRIP_PHOTO});
  EXPECT_FALSE(shown_below(out / "_Unsorted").contains(TRIP_PHOTO));
}

}  // namespace
}  // namespace ae
