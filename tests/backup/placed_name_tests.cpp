// Date prefixes, collision tags and collision names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backup/placed_name.h"

namespace ae {
namespace {

// The time is read as whole UTC seconds: 1704164645.999 loses its fraction and becomes 2024-01-02
// 03:04:05. A value that is no number, or lies far beyond the calendar, gives an empty prefix.
TEST(DatePrefix, IsTheUtcBreakdownOrEmpty) {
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

// The tag is the folder directly above the file, so a leading DCIM makes no difference; a bare
// file name falls back to x.
TEST(CollisionTag, IsTheDeviceFolderOrX) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DCIM/100APPLE/IMG_0001.HEIC", "100APPLE"},
      {"100APPLE/IMG_0001.HEIC", "100APPLE"},
      {"IMG_0001.HEIC", "x"},
  };
  for (const auto& [rel, expected] : cases) EXPECT_EQ(collision_tag(rel), expected) << rel;
}

// The tag goes in front of the extension, and the number is written only from 2 up. In
// archive.tar.gz the last dot splits off .gz. In .hidden and ..x no dot has another character
// before it, so the whole name is the stem and the tag ends it.
TEST(CollisionName, SplitsAtTheLastDotThatFollowsANonDot) {
  struct Case {
    std::string name;
    int i;
    std::string expected;
  };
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

}  // namespace
}  // namespace ae
