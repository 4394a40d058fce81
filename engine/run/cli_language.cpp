/*
 * Scans the raw arguments once from left to right, each match overwriting the one before, so that
 * the last language given wins.
 */
#include "engine/run/cli_language.h"

#include <string_view>

namespace ae {

std::string lang_in_arguments(int argc, const char* const* argv) {
  constexpr std::string_view OPTION = "--lang";
  std::string lang = "ja";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A trailing "--lang" has no value and changes nothing. Otherwise the value is consumed here
    // and not examined as an option itself.
    if (arg == OPTION && i + 1 < argc)
      lang = argv[++i];
    else if (arg.starts_with(OPTION) && arg.size() > OPTION.size() && arg[OPTION.size()] == '=')
      lang = arg.substr(OPTION.size() + 1);
  }
  return lang;
}

}  // namespace ae
