#pragma once
// The language of the command line's own texts (its help), known before the parser that shows
// them exists.
#include <string>

namespace ae {

// The value of the last `--lang VALUE` or `--lang=VALUE` among the arguments; "ja" without one.
std::string lang_in_arguments(int argc, const char* const* argv);

}  // namespace ae
