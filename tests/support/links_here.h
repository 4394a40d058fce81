#pragma once
// Whether this system lets a test make symbolic links. Wine makes none (and mingw's library
// refuses them), so the tests that need one skip there; what they cover rests on the pure
// decisions of engine/platform/links.h, which are tested from attributes and tags everywhere.
#include <gtest/gtest.h>

namespace ae::test {

bool links_can_be_made();

}  // namespace ae::test

// Skips the current test where no symbolic link can be made.
#define SKIP_WITHOUT_LINKS() \
  if (!::ae::test::links_can_be_made()) GTEST_SKIP() << "cannot make a link here"
