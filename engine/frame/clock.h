#pragma once
// The replaceable clock through which every wait of the engine goes, so that tests can run
// ten-minute waits in milliseconds.

namespace ae {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds.
  virtual double now() = 0;
  virtual void sleep(double seconds) = 0;
};

// The clock in use; the real one unless a test installed another.
Clock& clock();
// Installs a clock (not owned); nullptr restores the real one.
void set_clock(Clock* clock);

// Sleeps for the given time in half-second slices, raising Cancelled at the first slice
// boundary after the user stopped the job.
void wait_cancellable(double seconds);

}  // namespace ae
