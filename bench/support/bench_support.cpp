/*
 * Measures work in forked child processes, so that each run has its own processor time and peak
 * memory, which wait4 reports when the child ends. Functions and shell commands share the same
 * waiting step, and a child that fails turns into an exception in the parent. The median helpers
 * then reduce a list of timings to one figure and need at least one entry.
 */
#include "bench/support/bench_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ae::bench {
namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

Timing wait_child(pid_t pid, double start) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) throw std::runtime_error("wait4 failed");
  const double seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("benchmark child failed");
  const auto cpu = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
  // Processor time is user plus system time; ru_maxrss is in KiB on Linux.
  return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace

Timing run_in_child(const std::function<void()>& work) {
  // Output still buffered here would be copied into the child and printed twice, because the child
  // flushes as well.
  std::fflush(nullptr);
  const double start = now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "benchmark work failed: %s\n", e.what());
      _exit(1);
    } catch (...) {
      _exit(1);
    }
    std::fflush(nullptr);
    // _exit skips the exit handlers and static destructors inherited from the parent, and also the
    // flushing of stdio, hence the fflush before it.
    _exit(0);
  }
  return wait_child(pid, start);
}

std::vector<std::vector<Timing>> alternating_runs(const std::vector<std::function<void()>>& works, int rounds,
                                                  const std::function<void()>& before_each) {
  std::vector<std::vector<Timing>> timings(works.size());
  std::vector<std::size_t> order(works.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < rounds; ++round) {
    for (const std::size_t i : order) {
      // Runs in the parent before the child's clock starts, so cleaning up is not timed.
      before_each();
      timings[i].push_back(run_in_child(works[i]));
    }
    // Each work gets a turn at going first: three works run as 0 1 2, then 1 2 0, then 2 0 1.
    // Timings stay filed under the work's own index.
    std::rotate(order.begin(), order.begin() + 1, order.end());
  }
  return timings;
}

Timing run_command(const std::string& command) {
  const double start = now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", (command + " > /dev/null").c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; the nonzero status makes wait_child throw.
    _exit(127);
  }
  return wait_child(pid, start);
}

namespace {

double median_of(std::vector<Timing> runs, double Timing::*field) {
  std::sort(runs.begin(), runs.end(), [&](const Timing& a, const Timing& b) { return a.*field < b.*field; });
  return runs[runs.size() / 2].*field;
}

}  // namespace

double median_seconds(std::vector<Timing> runs) { return median_of(std::move(runs), &Timing::seconds); }
double median_cpu_seconds(std::vector<Timing> runs) { return median_of(std::move(runs), &Timing::cpu_seconds); }

}  // namespace ae::bench
