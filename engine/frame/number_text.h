#pragma once
#include <string>

namespace ae {

// The shortest decimal text that reads back as the same number; a whole number keeps one zero
// after the point (1.0), very large and very small values use an exponent (1e+16, 1.5e-05).
std::string shortest_double_text(double v);

}  // namespace ae

namespace ae {

// An integer with comma thousands separators: 1234567 → "1,234,567".
std::string with_thousands(long long v);

// A value rounded to a whole number (ties to even), as text: 2.5 → "2".
std::string rounded_text(double v);

// printf-style formatting of a double, e.g. fixed_text(3.14159, "%8.1f").
std::string fixed_text(double v, const char* format);

}  // namespace ae

namespace ae {

// Whole minutes and the remaining seconds of an elapsed time, as waiting lines show them:
// 65.9 → {"1", "05"}.
struct MinutesSeconds {
  std::string minutes;
  std::string seconds;  // two digits
};
MinutesSeconds minutes_seconds(double elapsed);

}  // namespace ae
