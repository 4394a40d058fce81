// The sorted lookups that stand in for hashed sets and maps of a library's paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/frame/sorted_view_map.h"
#include "engine/frame/sorted_views.h"

namespace ae {
namespace {

const std::vector<std::string> PATHS = {"DCIM/101APPLE/IMG_3.MOV", "DCIM/100APPLE/IMG_1.HEIC", "PhotoData/x.JPG",
                                        "DCIM/100APPLE/IMG_2.JPG"};

TEST(SortedViews, FindsWhatItWasGivenInAnyOrderAndNothingElse) {
  const SortedViews views(std::vector<std::string_view>(PATHS.begin(), PATHS.end()));
  EXPECT_EQ(views.size(), PATHS.size());
  for (const std::string& p : PATHS) EXPECT_TRUE(views.contains(p)) << p;
  EXPECT_FALSE(views.contains("DCIM/100APPLE"));
  EXPECT_FALSE(views.contains("DCIM/100APPLE/IMG_1.heic"));
  EXPECT_TRUE(std::ranges::is_sorted(views));
}

// Added in any order, read back in code-point order with the value added last for each key, and
// values that own memory (a list) come through the sorting whole, also for a single entry.
TEST(SortedViewMap, KeepsTheLastValueOfEachKeyInCodePointOrder) {
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> added = {
      {PATHS[0], {"a"}}, {PATHS[1], {"b", "c"}}, {PATHS[0], {"d"}}, {PATHS[3], {}}, {PATHS[1], {"e"}}, {PATHS[2], {"f"}}};
  for (const bool look_between : {false, true}) {
    SCOPED_TRACE(look_between ? "looked up between the additions" : "looked up at the end");
    SortedViewMap<std::vector<std::string_view>> map;
    for (const auto& [key, value] : added) {
      map.insert_or_assign(key, value);
      if (look_between) {
        EXPECT_EQ(map.at(key), value);
      }
    }
    const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> expected = {
        {PATHS[1], {"e"}}, {PATHS[3], {}}, {PATHS[0], {"d"}}, {PATHS[2], {"f"}}};
    EXPECT_EQ(std::vector(map.begin(), map.end()), expected);
    EXPECT_FALSE(map.contains("DCIM"));
    EXPECT_EQ(map.find("DCIM"), map.end());
    EXPECT_THROW(map.at("DCIM"), std::out_of_range);
  }
  SortedViewMap<std::vector<std::string_view>> one;
  one.insert_or_assign(PATHS[0], {"ビデオ"});
  ASSERT_TRUE(one.contains(PATHS[0]));
  EXPECT_EQ(one.at(PATHS[0]), std::vector<std::string_view>{"ビデオ"});
}

}  // namespace
}  // namespace ae
