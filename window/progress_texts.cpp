/*
 * Turns a progress item and elapsed times into the bar's fraction and the texts beside it. The
 * fraction goes by bytes when a byte total is known and by item counts otherwise; the count text
 * takes its percentage from it, and the time text extrapolates from a fraction passed in. The
 * functions keep no state, so each call depends only on its arguments.
 */
#include "window/progress_texts.h"

#include <algorithm>
#include <cmath>

#include "engine/frame/number_text.h"
#include "window/texts.h"

namespace ae::gui {

namespace {

constexpr double GIB = 1073741824.0;
// Below these the remaining time would be a wild guess.
constexpr double GUESS_MIN_FRACTION = 0.02;
constexpr double GUESS_MIN_SECONDS = 30.0;

std::string gigabytes(std::uint64_t bytes, const char* format) { return fixed_text(static_cast<double>(bytes) / GIB, format); }

std::string count(std::uint64_t n) { return with_thousands(static_cast<long long>(n)); }

// What the counts count: the reading of the library goes through its database's entries.
std::string unit(const ProgressItem& item, std::string_view lang) {
  return std::string(item.phase == "read" ? text_in("entries", lang) : text_in("items", lang));
}

}  // namespace

// A zero total gives nothing to divide by, so the bar can show no share.
bool shows_busy_bar(const ProgressItem& item) { return item.phase == "scan" || item.total == 0; }

double progress_fraction(const ProgressItem& item) {
  double fraction = 0.0;
  if (item.total_bytes != 0) {
    fraction = static_cast<double>(item.done_bytes) / static_cast<double>(item.total_bytes);
  } else if (item.total != 0) {
    fraction = static_cast<double>(item.done) / static_cast<double>(item.total);
  }
  // Counts that run past their total still give 1.0, that is 100%.
  return std::clamp(fraction, 0.0, 1.0);
}

std::string busy_count_text(const ProgressItem& item, std::string_view lang) {
  if (item.done == 0) return {};
  return count(item.done) + " " + unit(item, lang);
}

std::string count_text(const ProgressItem& item, std::string_view lang) {
  const std::string pct = fixed_text(progress_fraction(item) * 100.0, "%.0f") + "%";
  const std::string gap = "    ";
  // This phase is told in bytes alone, with two decimals.
  if (item.phase == "db") {
    return gigabytes(item.done_bytes, "%.2f") + " / " + gigabytes(item.total_bytes, "%.2f") + " GB" + gap + pct;
  }
  std::string text = count(item.done) + " / " + count(item.total) + " " + unit(item, lang);
  if (item.total_bytes != 0) {
    text += gap + gigabytes(item.done_bytes, "%.1f") + " / " + gigabytes(item.total_bytes, "%.1f") + " GB";
  }
  return text + gap + pct;
}

std::string fmt_hm(double seconds, std::string_view lang) {
  // Negative times count as zero and part minutes are dropped: 59 s gives 0 minutes, 3725 s gives
  // 62 minutes, shown as "1:02".
  const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
  const long long minutes = whole / 60;
  const long long h = minutes / 60;
  const long long m = minutes % 60;
  if (h != 0) return std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
  return std::to_string(m) + (lang == "ja" ? "分" : " min");
}

std::string time_text(double job_elapsed, double phase_elapsed, double fraction, std::string_view lang) {
  std::string text = std::string(text_in("elapsed", lang)) + " " + fmt_hm(job_elapsed, lang);
  // Assumes the phase keeps its average pace: 60 s at a fraction of 0.25 means 240 s in total, so
  // 180 s remain. The lower bound also keeps a zero fraction out of the division.
  if (fraction > GUESS_MIN_FRACTION && phase_elapsed > GUESS_MIN_SECONDS) {
    text += "    " + std::string(text_in("remain", lang)) + " " + fmt_hm(phase_elapsed / fraction - phase_elapsed, lang);
  }
  return text;
}

}  // namespace ae::gui
