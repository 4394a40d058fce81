/*
 * Pins case folding, lowering and uppering of UTF-8 text to fixed answers, including mappings that
 * change the length, and shows what folding does with bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include "engine/frame/unicode.h"

namespace ae::unicode {
namespace {

struct CaseCase {
  const char* text;
  const char* folded;
  const char* lower;
  const char* upper;
};

// The same answers on every platform: the mapping is Unicode's own table, not the system's.
TEST(CaseMapping, FullMappingsOnEveryPlatform) {
  // One character may become several: "ß" folds to "ss" and "ﬃ" uppers to "FFI". Lowering ignores
  // context, so the last letter of "ΟΔΟΣ" becomes "σ", not the final form "ς".
  const CaseCase cases[] = {
      {"Straße", "strasse", "straße", "STRASSE"},
      {"ΟΔΟΣ", "οδοσ", "οδοσ", "ΟΔΟΣ"},
      {"ς", "σ", "ς", "Σ"},
      {"İ", "i\u0307", "i\u0307", "İ"},
      {"ﬃ", "ffi", "ﬃ", "FFI"},
      {"Ǆ ǅ ǆ", "ǆ ǆ ǆ", "ǆ ǆ ǆ", "Ǆ Ǆ Ǆ"},
      {"ＡＢＣ", "ａｂｃ", "ａｂｃ", "ＡＢＣ"},
      {"𐐀", "𐐨", "𐐨", "𐐀"},
      {"_未分類 CON.txt", "_未分類 con.txt", "_未分類 con.txt", "_未分類 CON.TXT"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fold_case(c.text), c.folded) << c.text;
    EXPECT_EQ(to_lower(c.text), c.lower) << c.text;
    EXPECT_EQ(to_upper(c.text), c.upper) << c.text;
  }
}

TEST(CaseMapping, MalformedBytesBecomeReplacementCharacters) {
  // The literal is split after \xFF because a hex escape would otherwise take in the B.
  const std::pair<std::string, std::string> cases[] = {
      {"A\xFF" "B", "a\uFFFDb"},
      {"\xC3", "\uFFFD"},                 // cut short
      {"\xC0\xAF", "\uFFFD\uFFFD"},       // overlong slash
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fold_case(in), out);
}

}  // namespace
}  // namespace ae::unicode
