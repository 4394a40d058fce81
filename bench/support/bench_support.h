#pragma once
// Small helpers for benchmarks that compare the engine with a baseline run alongside.
#include <functional>
#include <string>
#include <vector>

namespace ae::bench {

struct Timing {
  double seconds;      // wall time of the run
  double cpu_seconds;  // user and system time of the process that did the work
  long peak_rss_kib;   // its peak resident memory
};

// Runs the work in a child process (so that its peak memory is its own) and times it.
Timing run_in_child(const std::function<void()>& work);

// Runs every work once a round, each in a child, for `rounds` rounds, with `before_each` ahead
// of every run; the order turns every round (a b c, b c a, c a b), so that every work takes
// every place and follows every other one (on a virtual machine, what the runs before left in
// memory weighs heavily on the next). Returns the timings of each work, in the order given.
std::vector<std::vector<Timing>> alternating_runs(const std::vector<std::function<void()>>& works, int rounds,
                                                  const std::function<void()>& before_each);

// Runs a shell command with its output discarded and times it; throws when it fails.
Timing run_command(const std::string& command);

// Medians of several timings: wall time, and processor time (steadier on a busy machine).
double median_seconds(std::vector<Timing> runs);
double median_cpu_seconds(std::vector<Timing> runs);

}  // namespace ae::bench
