/*
 * Turns the steps of a loop into a counter line and phase progress. step() and beat() ask pace_
 * whether a report is due and print through show(), which marks the line as standing; break_line()
 * and finish() clear that mark.
 */
#include "engine/frame/running_count.h"

#include <algorithm>

#include "engine/frame/channels.h"

namespace ae {

RunningCount::RunningCount(std::string phase, TextPair label, std::size_t every, std::uint64_t total)
    : phase_(std::move(phase)), label_(label), total_(total), pace_(every) {}

void RunningCount::step(std::string_view name) {
  if (pace_.due(++n_)) show("", name);
}

void RunningCount::beat() {
  if (pace_.due()) show("", {});
}

void RunningCount::advance_to(std::uint64_t n) { n_ = std::max(n_, n); }

void RunningCount::break_line() {
  if (standing_) log();
  standing_ = false;
}

void RunningCount::finish() {
  // shown_ outlasts break_line(), so the last count still appears after one.
  if (shown_) show("\n", {});
  standing_ = false;
}

void RunningCount::show(const char* end, std::string_view name) {
  std::string count = std::to_string(n_);
  // Count 5 of total 20 reads "5/20".
  if (total_ != 0) count += "/" + std::to_string(total_);
  std::string text = label_.pick();
  if (const auto at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, count);
  log("\r   " + text, end);
  _progress(phase_, n_, total_, 0, 0, std::string(name));
  standing_ = shown_ = true;
}

}  // namespace ae
