#pragma once
// What the progress card shows for one progress item: the bar's mode and fill, the count and the
// time texts. Pure functions of the item and the times; no widgets.
#include <cstdint>
#include <string>
#include <string_view>

namespace ae::gui {

struct ProgressItem {
  std::string phase;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t done_bytes = 0;
  std::uint64_t total_bytes = 0;
  std::string name;
};

// The listing and any item without a total show the moving bar, with the count so far alone.
bool shows_busy_bar(const ProgressItem& item);

// "1,234 items" for such an item: how far a loop without a known end has got; empty at 0.
std::string busy_count_text(const ProgressItem& item, std::string_view lang);

// The share done, by bytes when the item has a byte total, else by items; within 0 and 1.
double progress_fraction(const ProgressItem& item);

// "12 / 40 items    1.5 / 3.0 GB    30%", or for the database "1.50 / 3.00 GB    50%".
std::string count_text(const ProgressItem& item, std::string_view lang);

// "1:05" from an hour on, else "5分" / "5 min"; negative times read as 0.
std::string fmt_hm(double seconds, std::string_view lang);

// "Elapsed 3 min", followed by "    Left 7 min" once the phase is far enough along to guess.
// The guess uses the phase's own elapsed time: the job's would count a long database fetch
// against every later phase.
std::string time_text(double job_elapsed, double phase_elapsed, double fraction, std::string_view lang);

}  // namespace ae::gui
