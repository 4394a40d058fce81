// Windows answers SetThreadExecutionState with the thread's previous request, so asking again tells
// what KeepAwake asked for.
#include "engine/platform/keep_awake.h"

#include <gtest/gtest.h>

#include "engine/platform/windows_api.h"

namespace {

using ae::platform::KeepAwake;

EXECUTION_STATE current_request() {
  const EXECUTION_STATE previous = SetThreadExecutionState(ES_CONTINUOUS);
  SetThreadExecutionState(previous);
  return previous;
}

TEST(KeepAwake, KeepsThePcAwakeWhileItLivesAndLetsItSleepAfter) {
  {
    KeepAwake awake;
    EXPECT_EQ(current_request() & (ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  }
  const EXECUTION_STATE after = current_request();
  EXPECT_TRUE(after & ES_CONTINUOUS);
  EXPECT_FALSE(after & ES_SYSTEM_REQUIRED);
}

}  // namespace
