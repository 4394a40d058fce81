#pragma once
// Unicode text operations on UTF-8 strings (ICU underneath).
#include <string>
#include <string_view>

namespace ae::unicode {

// Full Unicode case folding, as a full casefold does.
std::string fold_case(std::string_view text);
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
bool is_ascii(std::string_view text);

}  // namespace ae::unicode

namespace ae::unicode {

// The first count code points of a UTF-8 text.
std::string prefix(std::string_view text, std::size_t count);

}  // namespace ae::unicode
