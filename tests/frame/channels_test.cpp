/*
 * Exercises the process-wide hooks for events, progress and logging, the exception types that
 * separate a stop from an ordinary error, and the wait that a stop can interrupt. Handlers and the
 * cancel flag outlive a test, so each test puts back what it set.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {

TEST(Channels, FailingHandlersAreIgnoredAndStillCalledLater) {
  int events = 0, progress = 0;
  set_event_handler([&](const std::string&, const std::string&) {
    ++events;
    throw std::runtime_error("display broke");
  });
  set_progress_handler([&](const std::string&, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                           const std::string&) {
    ++progress;
    // Not derived from std::exception, so a handler for that type alone would let it through.
    throw 42;
  });
  EXPECT_NO_THROW(_event("counts", "{}"));
  EXPECT_NO_THROW(_event("device_free"));
  EXPECT_NO_THROW(_progress("scan", 0, 0));
  EXPECT_NO_THROW(_progress("download", 1, 2, 3, 4, "IMG_0001.HEIC"));
  EXPECT_EQ(events, 2);
  EXPECT_EQ(progress, 2);
  // The handlers hold references to this test's local counters and must be removed before it
  // returns.
  set_event_handler(nullptr);
  set_progress_handler(nullptr);
  EXPECT_NO_THROW(_event("counts"));
}

TEST(Channels, LoggerFailureIsNotCaught) {
  set_logger([](const std::string&, const std::string&) { throw std::runtime_error("log broke"); });
  EXPECT_THROW(log("x"), std::runtime_error);
  set_logger(nullptr);
}

TEST(ErrorKinds, StopsAreNotGenericErrors) {
  // A retry loop catching std::exception must let these two pass.
  auto through_retry = [](auto raise) {
    try {
      raise();
    } catch (const std::exception&) {
      return false;
    } catch (const RunStop&) {
      return true;
    }
    return false;
  };
  EXPECT_TRUE(through_retry([] { throw Cancelled(); }));
  EXPECT_TRUE(through_retry([] { throw RunAborted("no"); }));
  // The contrast case: a lost connection is an ordinary error, which a retry loop does catch.
  EXPECT_FALSE(through_retry([] { throw ConnectionLost("gone"); }));
  const LocalIOError full("disk full", ENOSPC);
  EXPECT_STREQ(full.what(), "disk full");
  EXPECT_EQ(full.code().value(), ENOSPC);
  EXPECT_EQ(full.errnum(), ENOSPC);
  // An error without a number reports an empty optional, not zero.
  EXPECT_FALSE(LocalIOError("gone", std::nullopt).errnum().has_value());
}

TEST(Waiting, CancelEndsAWaitWithinHalfASecond) {
  test::FakeClock clock;
  clear_cancel();
  const double start = clock.now();
  clock.on_sleep = [&](double now) {
    // The stop is requested from inside the fake sleep, so the test needs neither a second thread
    // nor real time.
    if (now - start >= 3.2) request_cancel();
  };
  EXPECT_THROW(wait_cancellable(600), Cancelled);
  EXPECT_LE(clock.now() - start, 3.2 + 0.5);
  // Both resets are needed: the hook would request another stop, and the flag stays set until it
  // is cleared.
  clock.on_sleep = nullptr;
  clear_cancel();
  const double before = clock.now();
  // Not a multiple of half a second, so the last slice has to be shortened; rounding up would give
  // 2.5.
  wait_cancellable(2.25);
  EXPECT_DOUBLE_EQ(clock.now() - before, 2.25);
  // A Stop during the last slice is left to the caller: the wait has run its course.
  clock.on_sleep = [&](double) { request_cancel(); };
  EXPECT_NO_THROW(wait_cancellable(0.5));
  EXPECT_TRUE(cancel_requested());
  clear_cancel();
}

}  // namespace
}  // namespace ae
