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

// Sleeps for the given time in half-second slices, checking the cancel flag before each slice:
// Cancelled comes at the first slice boundary after the user stopped the job. A wait that ran
// its course returns without a last check, leaving that to the caller's next step.
void wait_cancellable(double seconds);

}  // namespace ae
