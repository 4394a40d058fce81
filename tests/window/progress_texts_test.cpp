#include "window/progress_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace ae::gui {
namespace {

// The "GB" in the texts counts in this binary unit: 3 * GIB / 2 bytes read as 1.50.
constexpr std::uint64_t GIB = 1073741824ULL;

TEST(ProgressTexts, CountTexts) {
  struct Case {
    ProgressItem item;
    const char* lang;
    const char* text;
  };
  const Case cases[] = {
      {{"db", 0, 1, 3 * GIB / 2, 3 * GIB, ""}, "en", "1.50 / 3.00 GB    50%"},
      {{"download", 1234, 5678, GIB / 2, 2 * GIB, ""}, "en", "1,234 / 5,678 items    0.5 / 2.0 GB    25%"},
      {{"download", 3, 12, 0, 0, ""}, "en", "3 / 12 items    25%"},
      {{"download", 3, 12, 0, 0, ""}, "ja", "3 / 12 項目    25%"},
      {{"organize", 200, 1000, 0, 0, ""}, "en", "200 / 1,000 items    20%"},
      // The reading of the library counts the entries of its database, not photos.
      {{"read", 400000, 1600000, 0, 0, ""}, "en", "400,000 / 1,600,000 entries    25%"},
      {{"read", 400000, 1600000, 0, 0, ""}, "ja", "400,000 / 1,600,000 件    25%"},
      // More done than planned (a file grew while it was fetched) never reads above 100 %.
      {{"download", 15, 12, 0, 0, ""}, "en", "15 / 12 items    100%"},
      {{"db", 0, 1, 5 * GIB, 4 * GIB, ""}, "en", "5.00 / 4.00 GB    100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(count_text(c.item, c.lang), c.text) << c.text;
}

// With both totals known bytes win: 1 of 4 bytes gives 0.25, not the 0.9 of 9 of 10 items. Without
// any total the result is 0, not the NaN of 0 / 0.
TEST(ProgressTexts, FractionPrefersBytesAndIsClamped) {
  EXPECT_DOUBLE_EQ(progress_fraction({"download", 9, 10, 1, 4, ""}), 0.25);
  EXPECT_DOUBLE_EQ(progress_fraction({"download", 1, 4, 0, 0, ""}), 0.25);
  EXPECT_DOUBLE_EQ(progress_fraction({"download", 5, 4, 0, 0, ""}), 1.0);
  EXPECT_DOUBLE_EQ(progress_fraction({"download", 0, 0, 0, 0, ""}), 0.0);
}

TEST(ProgressTexts, BusyBarForTheListingAndForNoTotal) {
  EXPECT_TRUE(shows_busy_bar({"scan", 5, 10, 0, 0, ""}));
  EXPECT_TRUE(shows_busy_bar({"download", 0, 0, 0, 0, ""}));
  EXPECT_FALSE(shows_busy_bar({"download", 0, 10, 0, 0, ""}));
  EXPECT_EQ(busy_count_text({"scan", 0, 0, 0, 0, ""}, "en"), "");
  EXPECT_EQ(busy_count_text({"scan", 12345, 0, 0, 0, "DCIM/100APPLE"}, "en"), "12,345 items");
  EXPECT_EQ(busy_count_text({"organize", 7, 0, 0, 0, ""}, "ja"), "7 項目");
}

TEST(ProgressTexts, ShortTimes) {
  struct Case {
    double seconds;
    const char* ja;
    const char* en;
  };
  // Times are cut, not rounded: 59.9 s is still 0 minutes and 39599 s stays 10:59. Negative input
  // counts as zero, and from 3600 s on the form is hours and two-digit minutes in both languages.
  const Case cases[] = {
      {59.9, "0分", "0 min"},  {60, "1分", "1 min"},    {-5, "0分", "0 min"},
      {3600, "1:00", "1:00"},  {3900, "1:05", "1:05"}, {36000 + 59 * 60 + 59, "10:59", "10:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fmt_hm(c.seconds, "ja"), c.ja) << c.seconds;
    EXPECT_EQ(fmt_hm(c.seconds, "en"), c.en) << c.seconds;
  }
}

TEST(ProgressTexts, RemainingTimeThresholds) {
  struct Case {
    double job_elapsed;
    double phase_elapsed;
    double fraction;
    const char* text;
  };
  // The guess is phase time * (1 - fraction) / fraction: 30.5 * 0.979 / 0.021 is about 1422 s, cut
  // to 23 min. Both limits are strict, so exactly 2 % or exactly 30 s shows no guess.
  const Case cases[] = {
      {120, 120, 0.02, "Elapsed 2 min"},                   // fraction not above 2 %
      {30, 30, 0.5, "Elapsed 0 min"},                      // phase not above 30 s
      {30.5, 30.5, 0.021, "Elapsed 0 min    Left 23 min"},  // just above both
      {600, 600, 1.0, "Elapsed 10 min    Left 0 min"},
      // A long database fetch before the download does not inflate the download's guess.
      {3600 + 120, 120, 0.5, "Elapsed 1:02    Left 2 min"},
      // A phase just begun shows no guess, however long the job has run.
      {3600, 10, 0.5, "Elapsed 1:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_text(c.job_elapsed, c.phase_elapsed, c.fraction, "en"), c.text) << c.text;
  EXPECT_EQ(time_text(3600 + 120, 120, 0.5, "ja"), "経過 1:02    残り 2分");
}

}  // namespace
}  // namespace ae::gui
