/*
 * Both functions build a copy and alter it only where WINDOWS is true.
 */
#include "tests/support/native_text.h"

namespace ae::test {

#ifdef _WIN32
constexpr bool WINDOWS = true;
#else
constexpr bool WINDOWS = false;
#endif

std::string native_lines(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Expects bare LF breaks: a CR LF would become CR CR LF.
    if (c == '\n' && WINDOWS) out += '\r';
    out += c;
  }
  return out;
}

std::string native_separators(std::string_view generic_rel) {
  std::string out(generic_rel);
  if (WINDOWS)
    for (char& c : out)
      if (c == '/') c = '\\';
  return out;
}

}  // namespace ae::test
