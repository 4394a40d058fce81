/*
 * Keeps one running count across all passes: rows move it within the current pass's share, and
 * end_pass closes any gap.
 */
#include "engine/library/reading_progress.h"

#include <numeric>

namespace ae {
namespace {

std::uint64_t sum(const std::vector<std::uint64_t>& passes) {
  return std::accumulate(passes.begin(), passes.end(), std::uint64_t{0});
}

}  // namespace

ReadingProgress::ReadingProgress(std::vector<std::uint64_t> passes)
    : passes_(std::move(passes)),
      pass_end_(passes_.empty() ? 0 : passes_.front()),
      count_("read", {"写真ライブラリを読み込み中… {n} 件", "reading the Photos library… {n} entries"}, EVERY,
             sum(passes_)) {}

// Rows beyond the planned number only beat, so a pass cannot eat into the next one's share.
void ReadingProgress::row() {
  if (count_.count() < pass_end_)
    count_.step();
  else
    count_.beat();
}

// With passes {100, 50}, the first call moves to 100 and sets the next end at 150.
void ReadingProgress::end_pass() {
  count_.advance_to(pass_end_);
  if (++pass_ < passes_.size()) pass_end_ += passes_[pass_];
}

void ReadingProgress::finish() {
  count_.advance_to(sum(passes_));
  count_.finish();
}

}  // namespace ae
