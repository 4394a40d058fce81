#pragma once
// The running counter line and the "organize" progress of one placement loop of phase 4.
#include <cstddef>
#include <string_view>

#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"

namespace ae {

// Over `total` items: the counter line every COUNTER_EVERY items, the progress every
// PROGRESS_EVERY and at the last item, both at least every two seconds. The last count closes the
// line when a count stands on it, or always (`always`).
class PlacementCounter {
 public:
  static constexpr std::size_t PROGRESS_EVERY = 200;
  static constexpr std::size_t COUNTER_EVERY = 2000;

  PlacementCounter(TextPair label, std::size_t total, bool always = false)
      : label_(label), total_(total), counted_(always) {}

  // After each item.
  void step(std::string_view item);
  void finish();

 private:
  void show(const char* end);

  TextPair label_;
  std::size_t total_, n_ = 0;
  bool counted_;
  ProgressPace progress_{PROGRESS_EVERY}, counter_{COUNTER_EVERY};
};

}  // namespace ae
