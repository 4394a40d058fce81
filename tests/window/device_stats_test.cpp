/*
 * Checks how counts that arrive as JSON text become the figures and lines of the device card.
 * merge_counts folds each message into one DevCounts, and device_stats turns that into ordered
 * pairs of label and value in the language asked for. The card test passes whole device records to
 * the functions for the name and the line below it.
 */
#include "window/device_stats.h"

#include <gtest/gtest.h>

#include "window/card_texts.h"

namespace ae::gui {
namespace {

using Stats = std::vector<std::pair<std::string, std::string>>;

TEST(DeviceStats, CountsMergeAndBuildTheStatisticsInOrder) {
  DevCounts counts;
  merge_counts(counts, R"({"items": 12345, "albums": 7})");
  EXPECT_EQ(device_stats(counts, "en"), (Stats{{"Photos & videos", "12,345"}, {"Albums", "7"}}));
  merge_counts(counts, R"({"bytes": 3221225472})");  // the listing adds the size, the rest stays
  // 3221225472 is 3 × 1024³, so GB here counts in steps of 1024 and shows one decimal.
  EXPECT_EQ(device_stats(counts, "ja"), (Stats{{"写真・動画", "12,345"}, {"アルバム", "7"}, {"GB", "3.0"}}));
}

TEST(DeviceStats, UnreadableCountsChangeNothing) {
  const char* messages[] = {"not json", "[1, 2]", R"({"items": -3})", R"({"items": 2.5})", R"({"items": "9"})",
                            R"({"items": null})", R"({"items": 0})"};
  for (const char* message : messages) {
    DevCounts counts;
    counts.items = 5;
    merge_counts(counts, message);
    // Just a whole number of zero or more replaces a count: zero overwrites the 5, and the other
    // messages leave it.
    EXPECT_EQ(counts.items, std::string_view(message) == R"({"items": 0})" ? 0 : 5) << message;
  }
  DevCounts zero;
  merge_counts(zero, R"({"items": 0, "albums": 0, "bytes": 0})");
  // A count of zero gives no entry at all.
  EXPECT_TRUE(device_stats(zero, "en").empty());
}

// The device card's lines come from what the window learned, in whichever language is current.
TEST(DeviceCard, NameAndSubLineInEitherLanguage) {
  struct Case {
    const char* name;
    DeviceRecord device;
    std::string_view name_ja, sub_ja, name_en, sub_en;
  };
  // An empty record falls back to "iPhone" as its name.
  const Case cases[] = {
      {"before a check", {}, "iPhone", "未接続 — 「1 接続を確認」を押してください", "iPhone",
       "Not connected — press \"1 Check connection\""},
      {"after a check", {"Aki's iPhone", "17.5", {}}, "Aki's iPhone", "iOS 17.5  ·  接続済み", "Aki's iPhone",
       "iOS 17.5  ·  Connected"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(device_name_text(c.device, "ja"), c.name_ja) << c.name;
    EXPECT_EQ(device_sub_text(c.device, "ja"), c.sub_ja) << c.name;
    EXPECT_EQ(device_name_text(c.device, "en"), c.name_en) << c.name;
    EXPECT_EQ(device_sub_text(c.device, "en"), c.sub_en) << c.name;
  }
}

}  // namespace
}  // namespace ae::gui
