// The engine's case tables against ICU, code point by code point: a table generated from another
// Unicode version, or a generator that drops a status, shows up here.
#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "engine/frame/unicode.h"

namespace ae::unicode {
namespace {

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

TEST(CaseTables, AgreeWithIcuForEveryCodePoint) {
  int differences = 0;
  // Every cased character lies in the first two planes; beyond them both sides map to itself.
  for (UChar32 cp = 0; cp <= 0x1FFFF && differences < 10; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const icu::UnicodeString one(cp);
    const std::string text = utf8(one);
    const std::string want[] = {utf8(icu::UnicodeString(one).foldCase(U_FOLD_CASE_DEFAULT)),
                                utf8(icu::UnicodeString(one).toLower(icu::Locale::getRoot())),
                                utf8(icu::UnicodeString(one).toUpper(icu::Locale::getRoot()))};
    const std::string got[] = {fold_case(text), to_lower(text), to_upper(text)};
    for (int k = 0; k < 3; ++k) {
      if (got[k] == want[k]) continue;
      ++differences;
      ADD_FAILURE() << "U+" << std::hex << cp << " mapping " << k << ": '" << got[k] << "' != '" << want[k] << "'";
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace ae::unicode
