#pragma once
// The running count of a long loop: a counter line that the next count overwrites, and progress of
// the loop's phase, every so many items and at least every two seconds (progress_pace.h), so that
// no stretch of the loop leaves the user in front of a still line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"

namespace ae {

class RunningCount {
 public:
  // `label` holds "{n}", which becomes the count, or "count/total" when the total is known (not 0).
  // The progress of `phase` carries the count and the total.
  RunningCount(std::string phase, TextPair label, std::size_t every, std::uint64_t total = 0);

  // One more item; `name` goes with the progress.
  void step(std::string_view name = {});
  // Time alone, for work between the items; the count stays.
  void beat();
  // Moves the count on to `n` without a report (work counted in one go); never back.
  void advance_to(std::uint64_t n);
  // Ends a count that stands on the line, so that an ordinary line can follow; the next report
  // starts a new one.
  void break_line();
  // The last count, on a line of its own, when any count was shown.
  void finish();

  std::uint64_t count() const { return n_; }

 private:
  void show(const char* end, std::string_view name);

  std::string phase_;
  TextPair label_;
  std::uint64_t total_, n_ = 0;
  ProgressPace pace_;
  bool standing_ = false, shown_ = false;
};

}  // namespace ae
