// Date prefixes, collision tags and collision names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backup/placed_name.h"
#include "engine/library/edit_renders.h"

namespace ae {
namespace {

// Pins down how the name of a placed file is built, by comparing strings; no test here creates a
// file. The pieces are checked apart: a date prefix from a timestamp, a base name from the path or
// the library's original name, a tag that tells same-named files apart, and the names of the
// movies and edited renders that belong to a photo. Tables print the failing input beside the
// mismatch, so a new rule is usually one more row.
TEST(DatePrefix, IsTheUtcBreakdownOrEmpty) {
  // NaN and 1e300 have to be caught before any cast to an integer, because converting a double
  // that does not fit is undefined in C++. A time before 1970 counts backwards, so -1.0 is the
  // last second of 1969.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, "19700101_000000_"},
      {1704164645.999, "20240102_030405_"},  // the fraction is cut, never rounded up
      {-1.0, "19691231_235959_"},
      {-62135596800.0, "00010101_000000_"},  // the first year keeps four digits
      {NAN, ""},
      {1e300, ""},
  };
  for (const auto& [ts, expected] : cases) EXPECT_EQ(date_prefix(ts), expected) << ts;
}

TEST(CollisionTag, IsTheDeviceFolderOrX) {
  // The tag is the folder directly above the file, with or without DCIM in front of it. A bare
  // file name has no folder, and the fixed "x" stands in so that the tag is never empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DCIM/100APPLE/IMG_0001.HEIC", "100APPLE"},
      {"100APPLE/IMG_0001.HEIC", "100APPLE"},
      {"IMG_0001.HEIC", "x"},
  };
  for (const auto& [rel, expected] : cases) EXPECT_EQ(collision_tag(rel), expected) << rel;
}

TEST(CollisionName, SplitsAtTheLastDotThatFollowsANonDot) {
  struct Case {
    std::string name;
    int i;
    std::string expected;
  };
  // The tag goes between stem and extension, and the number is added only from 2 on: i = 1 gives
  // _100APPLE, i = 2 gives _100APPLE_2. A name whose only dots lead it, such as ".hidden" or
  // "..x", has no extension, so the tag goes at its end. "name." does split, and its extension is
  // the dot alone.
  const std::vector<Case> cases = {
      {"20240102_030405_IMG_0001.HEIC", 1, "20240102_030405_IMG_0001_100APPLE.HEIC"},
      {"IMG_0001.HEIC", 2, "IMG_0001_100APPLE_2.HEIC"},
      {"IMG_0001.HEIC", 99, "IMG_0001_100APPLE_99.HEIC"},
      {"archive.tar.gz", 1, "archive.tar_100APPLE.gz"},
      {"noext", 1, "noext_100APPLE"},
      {".hidden", 1, ".hidden_100APPLE"},
      {"..x", 3, "..x_100APPLE_3"},
      {"name.", 1, "name_100APPLE."},
  };
  for (const Case& c : cases) EXPECT_EQ(collision_name(c.name, "100APPLE", c.i), c.expected) << c.name;
}

// A file outside DCIM (a UUID name) takes the original name the library records, made safe, with
// the file's own extension; a file in DCIM, or one without a usable original, keeps its own name.
TEST(PlacedBase, OriginalNamesOutsideDcim) {
  const std::string cpl = "PhotoData/CPLAssets/group7/5E1B7C2A-0D4E-4F55-9C1B-2F3B4A5C6D7E.HEIC";
  // The extension comes from the path even when the original differs in case or type, so
  // IMG_1234.JPG becomes IMG_1234.HEIC. Device names that Windows reserves get an underscore in
  // front, in either case, and separators turn into underscores so that an original can never name
  // a folder. A stem of blanks counts as no original.
  const struct {
    const char* original;  // none: no entry
    std::string expected;
  } cases[] = {
      {"IMG_1234.HEIC", "IMG_1234.HEIC"},
      {"IMG_1234.heic", "IMG_1234.HEIC"},
      {"IMG_1234.JPG", "IMG_1234.HEIC"},  // the bytes are the file's
      {"IMG_1234", "IMG_1234.HEIC"},
      {"CON.HEIC", "_CON.HEIC"},
      {"lpt1", "_lpt1.HEIC"},
      {"a/b\\c:d.HEIC", "a_b_c_d.HEIC"},
      {"../../x.HEIC", ".._.._x.HEIC"},
      {"   .HEIC", "5E1B7C2A-0D4E-4F55-9C1B-2F3B4A5C6D7E.HEIC"},
      {nullptr, "5E1B7C2A-0D4E-4F55-9C1B-2F3B4A5C6D7E.HEIC"},
  };
  for (const auto& c : cases) {
    OriginalNames originals;
    if (c.original) originals[cpl] = c.original;
    EXPECT_EQ(placed_base(cpl, &originals), c.expected) << (c.original ? c.original : "(none)");
  }
  OriginalNames originals{{"DCIM/100APPLE/IMG_0001.HEIC", "other.HEIC"}};
  EXPECT_EQ(placed_base("DCIM/100APPLE/IMG_0002.HEIC", &originals), "IMG_0002.HEIC");
  // A null map is allowed and acts like a map without an entry for the file.
  EXPECT_EQ(placed_base(cpl, nullptr), "5E1B7C2A-0D4E-4F55-9C1B-2F3B4A5C6D7E.HEIC");
}

TEST(LivePhotoMovies, BesideThePhotoAndTheMacsFormOutsideDcim) {
  // Both spellings of the extension are offered because a case-sensitive file system tells them
  // apart. The result is a list of candidates, and the _3.mov form joins it only outside DCIM.
  EXPECT_EQ(live_photo_movies("DCIM/100APPLE/IMG_0001.HEIC"),
            (std::vector<std::string>{"DCIM/100APPLE/IMG_0001.MOV", "DCIM/100APPLE/IMG_0001.mov"}));
  EXPECT_EQ(live_photo_movies("PhotoData/CPLAssets/group7/5E1B.jpeg"),
            (std::vector<std::string>{"PhotoData/CPLAssets/group7/5E1B.MOV", "PhotoData/CPLAssets/group7/5E1B.mov",
                                      "PhotoData/CPLAssets/group7/5E1B_3.mov"}));
  // A path that is itself a movie gets no candidates, and neither does a PNG.
  EXPECT_TRUE(live_photo_movies("PhotoData/CPLAssets/group7/5E1B.MOV").empty());
  EXPECT_TRUE(live_photo_movies("DCIM/100APPLE/IMG_0001.PNG").empty());
  // The stem comes from the photo's placed name and the extension, case included, from the movie's
  // path. That is how the _3 disappears and the pair keeps one stem.
  EXPECT_EQ(movie_base("IMG_1234.HEIC", "PhotoData/CPLAssets/group7/5E1B_3.mov"), "IMG_1234.mov");
  EXPECT_EQ(movie_base("IMG_0001.HEIC", "DCIM/100APPLE/IMG_0001.MOV"), "IMG_0001.MOV");
}

TEST(EditedNames, TheOriginalsNameWithEditedAndTheRendersExtension) {
  const std::string render = "PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.";
  // When the two extensions differ only in case the original's spelling wins, so .JPG with a jpg
  // render stays .JPG.
  EXPECT_EQ(edited_name("20240517_101500_IMG_0001.JPG", render + "jpg"), "20240517_101500_IMG_0001_edited.JPG");
  EXPECT_EQ(edited_name("IMG_0001.HEIC", render + "heic"), "IMG_0001_edited.HEIC");
  // JPEG and jpg are compared as text, not as one format, so here the render's extension is taken.
  EXPECT_EQ(edited_name("IMG_0001.JPEG", render + "jpg"), "IMG_0001_edited.jpg");
  EXPECT_EQ(edited_name("IMG_0001.HEIC", render + "jpg"), "IMG_0001_edited.jpg");
  EXPECT_EQ(edited_name("IMG_0001.MOV", render + "mov"), "IMG_0001_edited.MOV");
  EXPECT_EQ(edited_name("a.b.MOV", render + "mov"), "a.b_edited.MOV");
}

TEST(EditRenders, OnlyTheRendersInTheirFolderBelowMutations) {
  // The photo's own folders are repeated below Mutations and its extension is dropped for a folder
  // named after the stem.
  EXPECT_EQ(edit_renders("DCIM/100APPLE/IMG_0001.HEIC"),
            (std::vector<std::string>{"PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.jpg",
                                      "PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.heic",
                                      "PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.mov"}));
  // The file name has to match in full, so a name that merely ends in FullSizeRender.jpg fails.
  // The folders count too: a path missing the Adjustments level or the folders above the photo is
  // refused, and so is one that climbs with "..".
  const struct {
    const char* path;
    bool render;
  } cases[] = {
      {"PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.jpg", true},
      {"PhotoData/Mutations/PhotoData/CPLAssets/group7/5E1B/Adjustments/FullSizeRender.mov", true},
      {"PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/Adjustments.plist", false},
      {"PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/PenultimateFullSizeRender.jpg", false},
      {"PhotoData/Mutations/DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.png", false},
      {"PhotoData/Mutations/IMG_0001/Adjustments/FullSizeRender.jpg", false},
      {"PhotoData/Mutations/DCIM/../../Adjustments/FullSizeRender.jpg", false},
      {"PhotoData/Mutations/DCIM/100APPLE/IMG_0001/FullSizeRender.jpg", false},
      {"DCIM/100APPLE/IMG_0001/Adjustments/FullSizeRender.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_edit_render(c.path), c.render) << c.path;
}

}  // namespace
}  // namespace ae
