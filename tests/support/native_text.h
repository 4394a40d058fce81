#pragma once
// Texts and relative paths as the engine writes them on this platform: line breaks in files are
// CR LF on Windows, and album paths join their segments with "\" there.
#include <string>
#include <string_view>

namespace ae::test {

std::string native_lines(std::string_view text);
std::string native_separators(std::string_view generic_rel);

}  // namespace ae::test
