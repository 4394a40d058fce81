#pragma once
// How far reading the library has got, in the database rows that the reader goes through: a large
// library (2,000 albums, 600,000 memberships) takes seconds. The rows of each pass are counted
// first, cheaply, so that the total is known before the first row; a pass that returns fewer rows
// than it planned (a filter, a pass that runs twice) moves the count on to its planned end when it
// is over. Between the rows (a query at work, the albums being named) the count is shown again at
// least every two seconds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/frame/running_count.h"

namespace ae {

class ReadingProgress {
 public:
  static constexpr std::size_t EVERY = 20000;

  // The planned rows of each pass, in the order they run; a pass of 0 shows only the time.
  explicit ReadingProgress(std::vector<std::uint64_t> passes);

  // One row of the current pass.
  void row();
  // Time alone.
  void beat() { count_.beat(); }
  // The current pass is over; the next one begins.
  void end_pass();
  // Before an ordinary line (a warning) while a count may stand on the line.
  void break_line() { count_.break_line(); }
  // The reading is over: the last count, on a line of its own when a count was shown.
  void finish();

 private:
  std::vector<std::uint64_t> passes_;
  std::size_t pass_ = 0;
  std::uint64_t pass_end_;
  RunningCount count_;
};

}  // namespace ae
