/*
 * Decides by item count or elapsed clock time when a report is due; each report restarts the wait,
 * whichever rule caused it.
 */
#include "engine/frame/progress_pace.h"

#include "engine/frame/clock.h"

namespace ae {

ProgressPace::ProgressPace(std::size_t every) : every_(every), last_(clock().now()) {}

bool ProgressPace::due(std::size_t n) {
  const double now = clock().now();
  // `every_` must not be 0, as it divides here.
  if (n % every_ != 0 && now - last_ < PROGRESS_SECONDS) return false;
  last_ = now;
  return true;
}

bool ProgressPace::due() {
  const double now = clock().now();
  if (now - last_ < PROGRESS_SECONDS) return false;
  last_ = now;
  return true;
}

}  // namespace ae
