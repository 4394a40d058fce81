/*
 * Feeds one item count to two outputs, each at its own pace: the progress channel and a log line
 * that a carriage return rewrites in place.
 */
#include "engine/run/placement_counter.h"

#include <string>

#include "engine/frame/channels.h"
#include "engine/platform/paths.h"

namespace ae {

void PlacementCounter::step(std::string_view item) {
  ++n_;
  // The last item reports regardless of pace.
  if (progress_.due(n_) || n_ == total_)
    _progress("organize", n_, total_, 0, 0, platform::utf8(platform::from_utf8(item).filename()));
  if (counter_.due(n_)) show("");
}

void PlacementCounter::finish() {
  if (counted_) show("\n");
}

void PlacementCounter::show(const char* end) {
  log("\r   " + label_.pick() + " " + std::to_string(n_) + "/" + std::to_string(total_), end);
  counted_ = true;
}

}  // namespace ae
