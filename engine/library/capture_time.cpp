/*
 * Splits a time in seconds into whole days and a rest within the day, then turns both into
 * calendar fields by integer arithmetic.
 */
#include "engine/library/capture_time.h"

#include <cmath>

namespace ae {
namespace {

constexpr double FIRST = -62135596800.0;  // 0001-01-01 00:00:00
constexpr double END = 253402300800.0;    // 10000-01-01 00:00:00

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  // The shift moves day 0 to 0000-03-01, so that a leap day falls at the end of its counted year.
  // Day 0 becomes 719468: era 4, year 369 of the era and day 306 of that year, which is
  // 1970-01-01.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

std::optional<CalendarTime> _gmtime_or_none(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  const double whole = std::floor(seconds);
  // Checked before the cast, since converting an out-of-range double to an integer is undefined.
  if (whole < FIRST || whole >= END) return std::nullopt;
  const auto s = static_cast<std::int64_t>(whole);
  std::int64_t days = s / 86400;
  std::int64_t rest = s % 86400;
  // Integer division rounds toward zero, so times before 1970 need a correction: -1 gives day 0
  // and rest -1, which becomes day -1 and rest 86399, or 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CalendarTime out{};
  civil_from_days(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

}  // namespace ae
