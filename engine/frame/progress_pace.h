#pragma once
// When a long loop reports its progress: every so many items, and whenever two seconds have
// passed on the replaceable clock since its last report, so that a slow stretch (a phone that
// answers slowly, a drive that is busy) never leaves the counter still long enough for the user
// to think the program has hung.
#include <cstddef>

namespace ae {

inline constexpr double PROGRESS_SECONDS = 2.0;

class ProgressPace {
 public:
  explicit ProgressPace(std::size_t every);
  // Whether item number `n` (counted from 1) is to be reported. A true answer counts as a report.
  bool due(std::size_t n);
  // Whether two seconds have passed since the last report, for a loop between its items. A true
  // answer counts as a report.
  bool due();

 private:
  std::size_t every_;
  double last_;
};

}  // namespace ae
