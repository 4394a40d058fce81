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

// Runs a shell command with its output discarded and times it; throws when it fails.
Timing run_command(const std::string& command);

// Medians of several timings: wall time, and processor time (steadier on a busy machine).
double median_seconds(std::vector<Timing> runs);
double median_cpu_seconds(std::vector<Timing> runs);

}  // namespace ae::bench
