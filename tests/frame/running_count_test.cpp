// The running count of a long loop: what its counter line and its progress say, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"
#include "engine/frame/running_count.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {

TEST(RunningCount, CountsEveryNItemsAndEveryTwoSecondsAndClosesItsLine) {
  set_language("en");
  test::FakeClock clock;
  test::ChannelCapture capture;
  // Reports every 3 items out of 7: steps 1 and 2 stay silent, step 3 writes a line, and step 4 is
  // only counted until beat() shows it once the clock has moved.
  RunningCount count("organize", {"{n} 個を移動", "moved {n} files"}, 3, 7);
  for (int i = 0; i < 4; ++i) count.step("IMG_" + std::to_string(i) + ".JPG");  // the third is shown
  count.beat();                                                                 // too soon
  clock.sleep(PROGRESS_SECONDS);
  count.beat();  // time enough: the same count again
  count.break_line();
  count.break_line();  // nothing stands any more
  // Raises the count to 6 without writing a line; the step after it makes 7, which finish() writes
  // and closes.
  count.advance_to(6);
  count.advance_to(2);  // never back
  count.step("IMG_6.JPG");
  count.finish();
  EXPECT_EQ(capture.text(),
            "\r   moved 3/7 files"
            "\r   moved 4/7 files\n"
            "\r   moved 7/7 files\n");
  ASSERT_EQ(capture.progress().size(), 3u);
  EXPECT_EQ(capture.progress()[0].phase, "organize");
  EXPECT_EQ(capture.progress()[0].done, 3u);
  EXPECT_EQ(capture.progress()[0].total, 7u);
  EXPECT_EQ(capture.progress()[0].name, "IMG_2.JPG");
  EXPECT_EQ(capture.progress()[1].done, 4u);
  EXPECT_EQ(capture.progress()[2].done, 7u);
  // Put back for the next test, which expects Japanese text without setting a language.
  set_language("ja");
}

TEST(RunningCount, AQuickLoopShowsNothingAndAnUnknownTotalShowsTheCountAlone) {
  test::FakeClock clock;
  test::ChannelCapture capture;
  {
    // 40 items stay below the interval of 100 and the fake clock stands still, so no report falls
    // due; finish() then has no open line to close and writes nothing.
    RunningCount quick("verify", {"確認 {n}", "checked {n}"}, 100, 40);
    for (int i = 0; i < 40; ++i) quick.step();
    quick.finish();
  }
  EXPECT_EQ(capture.text(), "");
  EXPECT_TRUE(capture.progress().empty());
  RunningCount open("cache", {"確認 {n} ファイル", "checked {n} files"}, 2);
  open.step();
  open.step();
  open.finish();
  // finish() writes the last count once more before the line break, so 2 appears twice.
  EXPECT_EQ(capture.text(), "\r   確認 2 ファイル\r   確認 2 ファイル\n");
  EXPECT_EQ(capture.progress().back().total, 0u);
}

}  // namespace
}  // namespace ae
