#include "engine/frame/unicode.h"

#include <cctype>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ae::unicode {
namespace {

icu::UnicodeString from(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string to_utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

std::string fold_case(std::string_view text) { return to_utf8(from(text).foldCase(U_FOLD_CASE_DEFAULT)); }

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

namespace {

// ASCII text, the common case on hot paths, skips the round trip through UTF-16.
std::string map_case(std::string_view text, bool upper) {
  if (!is_ascii(text)) {
    auto u = from(text);
    return to_utf8(upper ? u.toUpper(icu::Locale::getRoot()) : u.toLower(icu::Locale::getRoot()));
  }
  std::string out(text);
  for (char& c : out) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, true); }

std::string to_lower(std::string_view text) { return map_case(text, false); }

}  // namespace ae::unicode

namespace ae::unicode {

std::string prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace ae::unicode
