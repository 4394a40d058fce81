// place_asset: the cache guard, date prefixes, file times, Live Photo movies and the placed set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/backup/place_asset.h"
#include "engine/platform/links.h"
#include "tests/backup/placement_fixture.h"
#include "tests/support/file_stamps.h"
#include "tests/support/links_here.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::names_in;
using test::write_file;

// 2024-01-02 03:04:05.25 at the place of capture.
constexpr double CAPTURED = 1704164645.25;

// The date table and the placed set start empty in each test. place_asset gets both by pointer:
// tests fill dates before the call and read placed after it. The album folder does not exist until
// something is placed in it.
class PlaceAsset : public test::PlacementTest {
 protected:
  CaptureDates dates;
  PlacedSet placed;
  const fs::path album = out / "Album";
};

TEST_F(PlaceAsset, NamesTheFileByItsCaptureTimeAndStampsItsTimes) {
  const fs::path src = cached("DCIM/100APPLE/IMG_0001.HEIC", "photo");
  dates.insert_or_assign("DCIM/100APPLE/IMG_0001.HEIC", CAPTURED);
  EXPECT_TRUE(place_asset("DCIM/100APPLE/IMG_0001.HEIC", cache, album, &dates, true, &placed, out));

  const fs::path name = album / "20240102_030405_IMG_0001.HEIC";
  EXPECT_TRUE(platform::same_file(name, src));
  EXPECT_EQ(placed, PlacedSet{_pkey(name)});
  const auto stamps = test::file_stamps(name);
  ASSERT_TRUE(stamps);
  for (const test::Stamp& stamp : {stamps->modified, stamps->accessed}) EXPECT_EQ(stamp, (test::Stamp{1704164645, 250000000}));
}

// Files outside DCIM take the original names the library records, their Live Photo movies (here
// in the Mac's {stem}_3.mov form) the same stem; two of them with one original name and one
// capture second in one folder part by their device folders, as DCIM files do.
TEST_F(PlaceAsset, OriginalNamesOutsideDcimWithTheirMoviesAndCollisions) {
  const std::string a = "PhotoData/CPLAssets/group7/5E1B.HEIC", b = "PhotoData/CPLAssets/group8/9A0C.HEIC";
  cached(a, "photo a");
  cached("PhotoData/CPLAssets/group7/5E1B_3.mov", "movie a");
  cached(b, "photo b");
  dates.insert_or_assign(a, CAPTURED);
  dates.insert_or_assign(b, CAPTURED);
  const OriginalNames originals{{a, "IMG_0001.HEIC"}, {b, "IMG_0001.heic"}};
  EXPECT_TRUE(place_asset(a, cache, album, &dates, true, &placed, out, &originals));
  EXPECT_TRUE(place_asset(b, cache, album, &dates, true, &placed, out, &originals));
  EXPECT_EQ(names_in(album), (std::set<std::string>{"20240102_030405_IMG_0001.HEIC", "20240102_030405_IMG_0001.mov",
                                                    "20240102_030405_IMG_0001_group8.HEIC"}));
  EXPECT_TRUE(platform::same_file(album / "20240102_030405_IMG_0001_group8.HEIC", cache / b));
  EXPECT_EQ(placed.size(), 3u);
}

// Two items of the same bytes under one name (a photo and its copy in a shared album) keep a name
// each, run after run: a name that this run placed is never taken over as the same photo.
TEST_F(PlaceAsset, TwoItemsOfTheSameBytesKeepANameEach) {
  SKIP_WITHOUT_LINKS();
  const std::string a = "PhotoData/CPLAssets/group7/5E1B.HEIC";
  const std::string b = "PhotoData/PhotoCloudSharingData/1/2/100CLOUD/IMG_0001.HEIC";
  cached(a, "the same photo");
  cached(b, "the same photo");
  dates.insert_or_assign(a, CAPTURED);
  dates.insert_or_assign(b, CAPTURED);
  const OriginalNames originals{{a, "IMG_0001.HEIC"}, {b, "IMG_0001.HEIC"}};
  const std::set<std::string> both = {"20240102_030405_IMG_0001.HEIC", "20240102_030405_IMG_0001_100CLOUD.HEIC"};
  for (int run = 0; run < 2; ++run) {
    PlacedSet this_run;
    Placement placement(cache, out, &dates, true, &this_run, nullptr, &originals);
    EXPECT_TRUE(placement.place_asset(a, album));
    EXPECT_TRUE(placement.place_asset(b, album));
    EXPECT_EQ(names_in(album), both);
    EXPECT_TRUE(platform::same_file(album / "20240102_030405_IMG_0001.HEIC", cache / a));
    EXPECT_TRUE(platform::same_file(album / "20240102_030405_IMG_0001_100CLOUD.HEIC", cache / b));
  }
}

TEST_F(PlaceAsset, DatePrefixOffStillStampsTheTimes) {
  cached("DCIM/100APPLE/IMG_0001.HEIC", "photo");
  dates.insert_or_assign("DCIM/100APPLE/IMG_0001.HEIC", CAPTURED);
  EXPECT_TRUE(place_asset("DCIM/100APPLE/IMG_0001.HEIC", cache, album, &dates, false, &placed, out));
  EXPECT_EQ(names_in(album), std::set<std::string>{"IMG_0001.HEIC"});
  const auto stamps = test::file_stamps(album / "IMG_0001.HEIC");
  ASSERT_TRUE(stamps);
  EXPECT_EQ(stamps->modified.seconds, 1704164645);
}

TEST_F(PlaceAsset, WithoutACaptureTimeNoPrefixAndTheTimesStay) {
  const fs::path src = cached("DCIM/100APPLE/IMG_0001.HEIC", "photo");
  const auto before = fs::last_write_time(src);
  dates.insert_or_assign("DCIM/100APPLE/OTHER.HEIC", CAPTURED);
  EXPECT_TRUE(place_asset("DCIM/100APPLE/IMG_0001.HEIC", cache, album, &dates, true, &placed, out));
  EXPECT_TRUE(place_asset("DCIM/100APPLE/IMG_0001.HEIC", cache, out / "Other", nullptr, true, nullptr, out));
  EXPECT_EQ(names_in(album), std::set<std::string>{"IMG_0001.HEIC"});
  EXPECT_EQ(names_in(out / "Other"), std::set<std::string>{"IMG_0001.HEIC"});
  EXPECT_EQ(fs::last_write_time(src), before);
}

TEST_F(PlaceAsset, AFileNotInTheCacheOrRefusedAsAPathIsFalseWithoutAMessage) {
  write_file(base / "outside.HEIC", "not in the cache");
  for (const std::string rel : {"DCIM/100APPLE/MISSING.HEIC", "../outside.HEIC", "/DCIM/x.HEIC", ""})
    EXPECT_FALSE(place_asset(rel, cache, album, &dates, true, &placed, out)) << rel;
  // The asset is settled before the folder is made, so a refused or missing one leaves no empty
  // album behind.
  EXPECT_FALSE(fs::exists(album));
  EXPECT_TRUE(placed.empty());
  EXPECT_EQ(channels.text(), "");
}

TEST_F(PlaceAsset, TheTagIsTheDeviceFolderOrX) {
  cached("DCIM/100APPLE/IMG_0001.HEIC", "first");
  cached("DCIM/101APPLE/IMG_0001.HEIC", "second");
  cached("IMG_0001.HEIC", "third");
  // The order decides the names. The first file gets the plain one, the second is told apart by
  // its folder 101APPLE, and the third, which lies in no folder, gets x.
  for (const std::string rel : {"DCIM/100APPLE/IMG_0001.HEIC", "DCIM/101APPLE/IMG_0001.HEIC", "IMG_0001.HEIC"})
    EXPECT_TRUE(place_asset(rel, cache, album, nullptr, true, &placed, out)) << rel;
  EXPECT_EQ(names_in(album),
            (std::set<std::string>{"IMG_0001.HEIC", "IMG_0001_101APPLE.HEIC", "IMG_0001_x.HEIC"}));
  EXPECT_EQ(placed.size(), 3u);
}

TEST_F(PlaceAsset, APhotoTakesItsLivePhotoMovieAlongUnderTheSamePrefix) {
  struct Case {
    std::vector<std::string> in_cache;  // the first is the asset
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{"IMG_1.HEIC", "IMG_1.MOV"}, {"20240102_030405_IMG_1.HEIC", "20240102_030405_IMG_1.MOV"}},
      {{"IMG_4.PNG", "IMG_4.MOV"}, {"20240102_030405_IMG_4.PNG"}},
#ifdef _WIN32
      // Names are found whatever their case: the movie is met under the first extension tried.
      {{"IMG_2.JPG", "IMG_2.mov"}, {"20240102_030405_IMG_2.JPG", "20240102_030405_IMG_2.MOV"}},
#else
      {{"IMG_2.JPG", "IMG_2.mov"}, {"20240102_030405_IMG_2.JPG", "20240102_030405_IMG_2.mov"}},
      // Two names that differ in case only: a case-sensitive file system's own.
      {{"IMG_3.jpeg", "IMG_3.MOV", "IMG_3.mov"}, {"20240102_030405_IMG_3.jpeg", "20240102_030405_IMG_3.MOV"}},
      {{"IMG_5.MOV", "IMG_5.mov"}, {"20240102_030405_IMG_5.MOV"}},
#endif
  };
  for (const Case& c : cases) {
    for (const std::string& name : c.in_cache) cached("DCIM/100APPLE/" + name, name);
    const std::string rel = "DCIM/100APPLE/" + c.in_cache.front();
    const CaptureDates captured{{rel, CAPTURED}};  // its key views `rel`, which lives for this case
    const fs::path folder = out / c.in_cache.front();
    PlacedSet keys;
    EXPECT_TRUE(place_asset(rel, cache, folder, &captured, true, &keys, out)) << rel;
    EXPECT_EQ(names_in(folder), std::set<std::string>(c.expected.begin(), c.expected.end())) << rel;
    PlacedSet expected_keys;
    for (const std::string& name : c.expected) expected_keys.insert(_pkey(folder / name));
    EXPECT_EQ(keys, expected_keys) << rel;
  }
}

// The result is the photo's own: the movie rides along and does not decide what the run counts
// as missing.
TEST_F(PlaceAsset, TheResultIsThePhotosOwnWhateverHappensToItsMovie) {
  cached("DCIM/100APPLE/IMG_1.HEIC", "photo");
  cached("DCIM/100APPLE/IMG_1.MOV", "movie");
  // Takes every name place would try: the plain one, the tagged one and the numbers 2 to 99, 100
  // files in all. The extension is a parameter so that photo and movie can be blocked separately.
  const auto fill = [](const fs::path& folder, const std::string& stem, const std::string& ext) {
    write_file(folder / (stem + ext), "another file");
    write_file(folder / (stem + "_100APPLE" + ext), "another file");
    for (int i = 2; i <= 99; ++i) write_file(folder / (stem + "_100APPLE_" + std::to_string(i) + ext), "another file");
  };
  fill(out / "photo_full", "IMG_1", ".HEIC");
  fill(out / "movie_full", "IMG_1", ".MOV");

  // The photo finds no name, so the result is false, yet its movie is still placed. The next call
  // is the reverse: the movie is blocked and the result stays true.
  EXPECT_FALSE(place_asset("DCIM/100APPLE/IMG_1.HEIC", cache, out / "photo_full", nullptr, true, &placed, out));
  EXPECT_TRUE(fs::exists(out / "photo_full" / "IMG_1.MOV"));
  EXPECT_TRUE(place_asset("DCIM/100APPLE/IMG_1.HEIC", cache, out / "movie_full", nullptr, true, &placed, out));
  EXPECT_TRUE(fs::exists(out / "movie_full" / "IMG_1.HEIC"));
  // Only names that were really placed are recorded; the two blocked files leave no key.
  EXPECT_EQ(placed, (PlacedSet{_pkey(out / "photo_full" / "IMG_1.MOV"), _pkey(out / "movie_full" / "IMG_1.HEIC")}));
}

TEST_F(PlaceAsset, ARefusedFolderIsFalseWithItsLine) {
  SKIP_WITHOUT_LINKS();
  cached("DCIM/100APPLE/IMG_0001.HEIC", "photo");
  fs::create_directories(out / "real");
  fs::create_directory_symlink(out / "real", out / "alias");
  // Holds the arguments that stay the same through a run, so that each call gives just the asset
  // and its folder.
  Placement placement(cache, out, &dates, true, &placed);
  EXPECT_FALSE(placement.place_asset("DCIM/100APPLE/IMG_0001.HEIC", out / "alias"));
  // The refusal belongs to the one folder: the same object still places the same asset elsewhere.
  EXPECT_TRUE(placement.place_asset("DCIM/100APPLE/IMG_0001.HEIC", album));
  EXPECT_EQ(channels.text(), "   ⚠ 保存先の外、またはシンボリックリンク/ジャンクション経由のため書き込みを拒否しました: " +
                                 (out / "alias").string() + "\n");
  EXPECT_TRUE(names_in(out / "real").empty());
}

}  // namespace
}  // namespace ae
