#pragma once
// The running counts and the progress of long loops, each with the time on a fake clock at which
// it came: whether a loop reports every so many items and at least every two seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"

namespace ae::test {

// Captures the log and the progress for its lifetime and restores the defaults afterwards.
class ReportTimes {
 public:
  explicit ReportTimes(const FakeClock& clock);
  ~ReportTimes();
  ReportTimes(const ReportTimes&) = delete;
  ReportTimes& operator=(const ReportTimes&) = delete;

  // Of the counter lines "\r   {label}{count}…": their times and their counts (the number before a
  // "/total").
  std::vector<double> times(const std::string& label) const;
  std::vector<std::uint64_t> counts(const std::string& label) const;
  // Whether the last of them closed its line.
  bool closed(const std::string& label) const;
  // The times of the progress of the phase.
  std::vector<double> progress_times(const std::string& phase) const;

 private:
  struct Line {
    std::string text, end;
    double time;
  };
  struct Progress {
    std::string phase;
    double time;
  };
  std::vector<const Line*> lines(const std::string& label) const;

  std::vector<Line> lines_;
  std::vector<Progress> progress_;
};

// The longest time between two neighbours of `times`.
double longest_silence(const std::vector<double>& times);

}  // namespace ae::test
