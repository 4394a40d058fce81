#pragma once
// Unicode text operations on UTF-8 strings, through Unicode's own case tables (case_tables.h),
// alike on every platform. Malformed UTF-8 bytes come out as U+FFFD.
#include <string>
#include <string_view>

namespace ae::unicode {

// Full Unicode case folding, as a full casefold does.
std::string fold_case(std::string_view text);
// Full upper and lower case without language or context rules (a capital sigma always becomes
// the medial one): used for comparisons and keys, never for text shown to the user.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
bool is_ascii(std::string_view text);

// The first count code points of a UTF-8 text.
std::string prefix(std::string_view text, std::size_t count);

}  // namespace ae::unicode
