#pragma once
// When a long loop reports its progress: every so many items, and whenever PROGRESS_SECONDS have
// passed on the replaceable clock since its last report, so that a slow stretch (a phone that
// answers slowly, a drive that is busy) never leaves the counter still long enough for the user
// to think the program has hung: with items of up to half a second each, the user never waits
// more than two seconds for the next report.
#include <cstddef>

namespace ae {

inline constexpr double PROGRESS_SECONDS = 1.5;

class ProgressPace {
 public:
  explicit ProgressPace(std::size_t every);
  // Whether item number `n` (counted from 1) is to be reported. A true answer counts as a report.
  bool due(std::size_t n);
  // Whether PROGRESS_SECONDS have passed since the last report, for a loop between its items. A true
  // answer counts as a report.
  bool due();

 private:
  std::size_t every_;
  double last_;
};

}  // namespace ae
