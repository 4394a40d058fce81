#include "engine/frame/unicode.h"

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

std::string to_upper(std::string_view text) { return to_utf8(from(text).toUpper(icu::Locale::getRoot())); }

std::string to_lower(std::string_view text) { return to_utf8(from(text).toLower(icu::Locale::getRoot())); }

}  // namespace ae::unicode
