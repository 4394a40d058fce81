/*
 * Stamps each log text and progress report with the fake clock's time as it arrives; the queries
 * then filter these records by label or phase.
 */
#include "tests/support/report_times.h"

#include <algorithm>

#include "engine/frame/channels.h"

namespace ae::test {

ReportTimes::ReportTimes(const FakeClock& clock) {
  // Uses time() because a reading by now() would move the clock on by tick. The clock must outlive
  // this object.
  set_logger([this, &clock](const std::string& text, const std::string& end) { lines_.push_back({text, end, clock.time()}); });
  set_progress_handler([this, &clock](const std::string& phase, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                      const std::string&) { progress_.push_back({phase, clock.time()}); });
}

ReportTimes::~ReportTimes() {
  set_logger(nullptr);
  set_progress_handler(nullptr);
}

// The pointers are valid until the next text is logged, which may move the elements of lines_.
std::vector<const ReportTimes::Line*> ReportTimes::lines(const std::string& label) const {
  std::vector<const Line*> found;
  for (const Line& line : lines_)
    if (line.text.starts_with("\r   " + label)) found.push_back(&line);
  return found;
}

std::vector<double> ReportTimes::times(const std::string& label) const {
  std::vector<double> times;
  for (const Line* line : lines(label)) times.push_back(line->time);
  return times;
}

std::vector<std::uint64_t> ReportTimes::counts(const std::string& label) const {
  std::vector<std::uint64_t> counts;
  // Skips the 4 characters before the label and the label itself: with "checked " the number
  // starts at index 4 + 8 = 12, and of "37/40" stoull reads 37, stopping at the slash.
  for (const Line* line : lines(label)) counts.push_back(std::stoull(line->text.substr(4 + label.size())));
  return counts;
}

bool ReportTimes::closed(const std::string& label) const {
  const auto found = lines(label);
  return !found.empty() && found.back()->end == "\n";
}

std::vector<double> ReportTimes::progress_times(const std::string& phase) const {
  std::vector<double> times;
  for (const Progress& p : progress_)
    if (p.phase == phase) times.push_back(p.time);
  return times;
}

// Times 0, 1.5 and 4 give 2.5; fewer than two times give 0.
double longest_silence(const std::vector<double>& times) {
  double longest = 0;
  for (std::size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
  return longest;
}

}  // namespace ae::test
