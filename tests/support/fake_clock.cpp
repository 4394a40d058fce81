/*
 * Installs itself as the engine's clock and turns each positive sleep into a time jump.
 */
#include "tests/support/fake_clock.h"

namespace ae::test {

FakeClock::FakeClock() { set_clock(this); }
FakeClock::~FakeClock() { set_clock(nullptr); }

void FakeClock::sleep(double seconds) {
  if (seconds > 0) {
    now_ = now_.load() + seconds;
    slept_ += seconds;
  }
  if (on_sleep) on_sleep(now_);
}

}  // namespace ae::test
