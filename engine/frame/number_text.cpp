/*
 * Formats numbers as text: round-trip doubles, grouped integers, fixed formats and minutes with
 * seconds. The round-trip formatter takes its digits and exponent from to_chars and places the
 * point and zeros itself; the others build on to_string and snprintf.
 */
#include "engine/frame/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ae {

std::string shortest_double_text(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";

  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const std::size_t e = sci.find('e');
  std::string mantissa = sci.substr(0, e);
  const int exp = std::atoi(sci.c_str() + e + 1);
  std::string sign;
  if (mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  // The bare digits, with the point implied after the first: 12.5 gives "125" and exponent 1.
  std::string digits;
  for (const char c : mantissa)
    if (c != '.') digits += c;

  // 0.0001 and 1e15 are still written out in full; 0.00001 and 1e16 take an exponent.
  if (exp < -4 || exp >= 16) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int mag = std::abs(exp);
    out += exp < 0 ? "e-" : "e+";
    if (mag < 10) out += '0';
    out += std::to_string(mag);
    return out;
  }
  const int point = exp + 1;  // digits before the decimal point
  std::string out;
  // 0.05 has point -1, so one zero goes before its digit. 1500 has digits "15" and point 4, so two
  // zeros and ".0" follow. 12.5 has point 2 and is split inside its digits.
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return sign + out;
}

}  // namespace ae

#include <cstdio>

namespace ae {

std::string with_thousands(long long v) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  // Going from the right keeps the remaining positions valid: 1234567 gets commas at 4, then at 1.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return v < 0 ? "-" + digits : digits;
}

std::string rounded_text(double v) { return fixed_text(v, "%.0f"); }

std::string fixed_text(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace ae

#include <cmath>

namespace ae {

MinutesSeconds minutes_seconds(double elapsed) {
  // Minutes are not split into hours: 3725 gives "62" and "05".
  const auto whole = static_cast<long>(std::floor(elapsed));
  char ss[8];
  std::snprintf(ss, sizeof ss, "%02ld", whole % 60);
  return {std::to_string(whole / 60), ss};
}

}  // namespace ae
