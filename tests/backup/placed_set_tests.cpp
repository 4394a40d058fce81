// The placed set through the growth of its table: every key added is found, each once, and no other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backup/placed_set.h"

namespace ae {
namespace {

std::string key(int i) { return "/out/album " + std::to_string(i % 97) + "/20240517_101500_IMG_" + std::to_string(i) + ".HEIC"; }

TEST(PlacedSet, FindsEveryKeyAddedOnceAndNoOther) {
  PlacedSet placed, backwards;
  constexpr int KEYS = 20000;
  for (int i = 0; i < KEYS; ++i) {
    placed.insert(key(i));
    if (i % 3 == 0) placed.insert(key(i / 2));  // again
  }
  for (int i = KEYS - 1; i >= 0; --i) backwards.insert(key(i));
  EXPECT_EQ(placed.size(), static_cast<std::size_t>(KEYS));
  for (int i = 0; i < KEYS; ++i) ASSERT_TRUE(placed.contains(key(i))) << key(i);
  for (int i = KEYS; i < 2 * KEYS; ++i) ASSERT_FALSE(placed.contains(key(i))) << key(i);
  EXPECT_EQ(placed, backwards);
  backwards.insert(key(KEYS));
  EXPECT_FALSE(placed == backwards);
  EXPECT_FALSE(PlacedSet().contains(key(0)));
  EXPECT_EQ(PlacedSet(), PlacedSet());
  EXPECT_EQ((PlacedSet{"a", "b"}), (PlacedSet{"b", "a", "b"}));
}

}  // namespace
}  // namespace ae
