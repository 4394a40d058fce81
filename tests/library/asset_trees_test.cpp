// Which paths of the Photos database the backup uses: files below DCIM, PhotoData/CPLAssets and
// PhotoData/PhotoCloudSharingData, after the cache guard's rules. Anything else is left out of
// every album and of the files, with one warning per path.
#include <gtest/gtest.h>

#include "engine/frame/language.h"
#include "engine/library/asset_trees.h"
#include "engine/library/parse_albums.h"
#include "tests/library/library_fixture.h"
#include "tests/support/capture.h"

namespace ae {
namespace {

TEST(AssetTrees, OnlyPlainPathsBelowTheThreeTrees) {
  // A tree's name must match as a whole part, in exact case, with something after it: "DCIM/",
  // "PhotoData/CPLAssetsX/..." and "dcim/..." all fail. Empty, "." and ".." parts are refused too.
  // "PhotoData/CPLAssets/../../Library/SMS/sms.db" begins with an accepted tree but leads to
  // "Library/SMS/sms.db".
  const struct {
    const char* path;
    bool kept;
  } cases[] = {
      {"DCIM/100APPLE/IMG_0001.HEIC", true},
      {"PhotoData/CPLAssets/group7/5E1B7C2A-0D4E-4F55-9C1B-2F3B4A5C6D7E.HEIC", true},
      {"PhotoData/PhotoCloudSharingData/1234/5678/100CLOUD/IMG_0001.JPG", true},
      {"PhotoData/CPLAssets/IMG_0001.JPG", true},
      {"DCIM", false},
      {"DCIM/", false},
      {"PhotoData/CPLAssets", false},
      {"PhotoData/CPLAssetsX/group7/a.JPG", false},
      {"PhotoData/Thumbnails/V2/a.JPG", false},
      {"PhotoData/Photos.sqlite", false},
      {"PhotoData/CPLAssets/../../Library/SMS/sms.db", false},
      {"PhotoData/CPLAssets/./group7/a.JPG", false},
      {"DCIM//100APPLE/a.JPG", false},
      {"/DCIM/100APPLE/a.JPG", false},
      {"DCIM\\100APPLE\\a.JPG", false},
      {"DCIM/100APPLE/CON.JPG", false},
      {"DCIM/100APPLE/a.JPG.", false},
      {"dcim/100APPLE/a.JPG", false},
      {"Library/SMS/sms.db", false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_asset_tree(c.path), c.kept) << c.path;
}

TEST(AssetTrees, FoldersOutsideDcimOncePerFolderInOrder) {
  // The set is sorted as text, so "group10" comes before "group9" in the result as well. A.HEIC
  // and C.HEIC share a folder, which is listed once; the DCIM and Thumbnails paths add nothing.
  const std::set<std::string> files = {"DCIM/100APPLE/IMG_0001.HEIC",
                                       "PhotoData/CPLAssets/group9/B.JPG",
                                       "PhotoData/CPLAssets/group10/A.HEIC",
                                       "PhotoData/CPLAssets/group10/C.HEIC",
                                       "PhotoData/PhotoCloudSharingData/1/2/100CLOUD/IMG_0001.JPG",
                                       "PhotoData/Thumbnails/x.JPG"};
  EXPECT_EQ(folders_outside_dcim(files),
            (std::vector<std::string>{"PhotoData/CPLAssets/group10", "PhotoData/CPLAssets/group9",
                                      "PhotoData/PhotoCloudSharingData/1/2/100CLOUD"}));
}

TEST(AssetTrees, TheReaderLeavesOutEveryOtherPathWithOneWarning) {
  set_language("en");
  test::ChannelCapture capture;
  // Directory and file name are judged as one joined path. Asset 2 belongs to both albums, yet its
  // path is reported once. Asset 1 takes the helper's default directory, DCIM/100APPLE.
  test::LibraryFile db(test::asset_sql(1, "IMG_0001.HEIC") + test::asset_sql(2, "sms.db", "PhotoData/CPLAssets/../../Library/SMS") +
                       test::asset_sql(3, "5E1B.HEIC", "PhotoData/CPLAssets/group7") + test::asset_sql(4, "a.JPG", "/etc") +
                       test::album_sql(1, "Trip") + test::member_sql(1, 1) + test::member_sql(1, 2) +
                       test::member_sql(1, 3) + test::member_sql(1, 4) + test::album_sql(2, "Other") +
                       test::member_sql(2, 2) + test::member_sql(2, 1) + test::member_sql(2, 3));
  const AlbumIndex index = parse_albums(db.path());
  // Put back straight after parsing, before the first ASSERT: a failing ASSERT leaves the test at
  // once and would leave English set for the tests that follow. The warnings are already captured
  // by then.
  set_language("ja");
  EXPECT_EQ(index.all_files,
            (std::set<std::string>{"DCIM/100APPLE/IMG_0001.HEIC", "PhotoData/CPLAssets/group7/5E1B.HEIC"}));
  ASSERT_EQ(index.albums.size(), 2u);
  ASSERT_NE(index.albums.find("Trip"), nullptr);
  // The two refused members leave no gap, and the kept ones stay in their order.
  EXPECT_EQ(test::strings(*index.albums.find("Trip")),
            (std::vector<std::string>{"DCIM/100APPLE/IMG_0001.HEIC", "PhotoData/CPLAssets/group7/5E1B.HEIC"}));
  EXPECT_EQ(capture.text(),
            "   ⚠ ignored a suspicious path in the Photos database: PhotoData/CPLAssets/../../Library/SMS/sms.db\n"
            "   ⚠ ignored a suspicious path in the Photos database: /etc/a.JPG\n");
  // Dates and media are looked up by path too, so a refused path must leave no entry there either.
  EXPECT_FALSE(index.dates.contains("/etc/a.JPG"));
  EXPECT_FALSE(index.media.contains("/etc/a.JPG"));
}

}  // namespace
}  // namespace ae
