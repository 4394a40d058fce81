#pragma once
// Windows command lines, for tests that start programs there.
#include <string>

namespace ae::test {

// One argument of a Windows command line, quoted so that CommandLineToArgvW (and Wine, and the C
// runtime's own parser) reads it back unchanged.
std::wstring command_line_argument(const std::wstring& text);

}  // namespace ae::test
