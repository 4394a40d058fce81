// When a long loop reports: every so many items, and at the latest PROGRESS_SECONDS after its last report.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/progress_pace.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {

TEST(ProgressPace, EveryNItemsAndEveryTwoSeconds) {
  test::FakeClock clock;
  ProgressPace pace(100);
  std::vector<std::size_t> due;
  for (std::size_t n = 1; n <= 350; ++n) {
    if (n == 130) clock.sleep(1.4);   // not yet 1.5 seconds since the report at 100
    if (n == 140) clock.sleep(0.1);   // 1.5 seconds now
    if (n == 150) clock.sleep(5.0);   // a long stall: one report, then the count goes on
    if (pace.due(n)) due.push_back(n);
  }
  EXPECT_EQ(due, (std::vector<std::size_t>{100, 140, 150, 200, 300}));

  // Between items: time alone.
  EXPECT_FALSE(pace.due());
  clock.sleep(PROGRESS_SECONDS - 0.01);
  EXPECT_FALSE(pace.due());
  clock.sleep(0.01);
  EXPECT_TRUE(pace.due());
  EXPECT_FALSE(pace.due());
}

}  // namespace
}  // namespace ae
