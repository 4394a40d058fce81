/*
 * Pins the text form of doubles: the fewest digits that read back as the same value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/frame/number_text.h"

namespace ae {
namespace {

TEST(NumberText, ShortestRoundTripForm) {
  // Whole numbers keep ".0", and negative zero its sign. The exponent form starts at 1e16 and is
  // used for 1.5e-5 but not for 0.0001.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},       {0.0, "0.0"},     {-0.0, "-0.0"},          {2.5, "2.5"},       {0.1, "0.1"},
      {-3.75, "-3.75"},   {100.0, "100.0"}, {1e15, "1000000000000000.0"}, {1e16, "1e+16"}, {1.5e-5, "1.5e-05"},
      {0.0001, "0.0001"}, {123456.789, "123456.789"}, {1e300, "1e+300"}, {0.30000000000000004, "0.30000000000000004"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(shortest_double_text(v), text) << v;
  EXPECT_EQ(shortest_double_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(shortest_double_text(std::nan("")), "nan");
}

}  // namespace
}  // namespace ae
