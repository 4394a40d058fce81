#pragma once
#include <atomic>
#include <functional>

#include "engine/frame/clock.h"

namespace ae::test {

// A clock whose sleeps return at once and only move its time forward. Installed for its lifetime.
// on_sleep runs after every sleep with the new time, so a test can act at a given moment
// (unplug, replug, press Stop).
class FakeClock final : public Clock {
 public:
  FakeClock();
  ~FakeClock() override;
  // Read from any thread: a test may move the time on while the engine waits in another.
  double now() override { return now_.fetch_add(tick); }
  void sleep(double seconds) override;
  double slept() const { return slept_; }
  // The time, without a reading.
  double time() const { return now_; }
  std::function<void(double now)> on_sleep;
  // Seconds that every reading moves the time on by: work that goes slowly (0 by default).
  double tick = 0;

 private:
  std::atomic<double> now_ = 1000.0;
  double slept_ = 0;
};

}  // namespace ae::test
