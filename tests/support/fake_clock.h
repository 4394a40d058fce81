#pragma once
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
  double now() override { return now_; }
  void sleep(double seconds) override;
  double slept() const { return slept_; }
  std::function<void(double now)> on_sleep;

 private:
  double now_ = 1000.0;
  double slept_ = 0;
};

}  // namespace ae::test
