/*
 * Routes waiting through one process-wide pointer, which starts at a steady-clock implementation
 * and can be swapped. The pointer is a plain variable, so a swap must not overlap with a wait on
 * another thread.
 */
#include "engine/frame/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/frame/cancel.h"

namespace ae {
namespace {

class RealClock final : public Clock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

RealClock real_clock;
Clock* current = &real_clock;

}  // namespace

Clock& clock() { return *current; }

void set_clock(Clock* c) { current = c ? c : &real_clock; }

void wait_cancellable(double seconds) {
  constexpr double SLICE = 0.5;
  // 1.2 seconds sleeps 0.5, 0.5 and about 0.2; zero or less returns without a cancel check.
  for (double left = seconds; left > 0; left -= SLICE) {
    _check_cancel();
    clock().sleep(std::min(SLICE, left));
  }
}

}  // namespace ae
