#pragma once
#include <string>

namespace ae {

// The shortest decimal text that reads back as the same number; a whole number keeps one zero
// after the point (1.0), very large and very small values use an exponent (1e+16, 1.5e-05).
std::string shortest_double_text(double v);

}  // namespace ae
