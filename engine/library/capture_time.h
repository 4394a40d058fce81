#pragma once
// Capture times: seconds since 1970-01-01 00:00:00 UTC that already include the time-zone
// offset of the place of capture, so their UTC breakdown is the local wall-clock time there.
#include <cstdint>
#include <optional>

namespace ae {

// Seconds from 1970-01-01 to 2001-01-01 UTC, the origin of the library's creation dates.
inline constexpr std::int64_t APPLE_EPOCH = 978307200;

struct CalendarTime {
  int year, month, day, hour, minute, second;
  bool operator==(const CalendarTime&) const = default;
};

// The UTC calendar breakdown (proleptic Gregorian) of a time, or none when it is not finite or
// its year lies outside 1 to 9999. The same on every platform.
std::optional<CalendarTime> _gmtime_or_none(double seconds);

}  // namespace ae
