/*
 * Checks how a free-form value selects one of two languages, with Japanese as the answer for
 * anything unrecognised, and how texts are picked by the current choice.
 */
#include <gtest/gtest.h>

#include "engine/frame/language.h"

namespace ae {
namespace {

struct LanguageCase {
  const char* value;
  const char* expected;
};

TEST(Language, EnglishOnlyForTextsStartingWithEn) {
  const LanguageCase cases[] = {
      {"en", "en"}, {"EN", "en"}, {"en-US", "en"}, {"english", "en"}, {"En", "en"},
      {"ja", "ja"}, {"", "ja"},   {"e", "ja"},     {"fr", "ja"},      {" en", "ja"}, {"ja-en", "ja"},
  };
  for (const auto& c : cases) {
    set_language("en");  // start from the other language so a no-op cannot pass
    // Each row has to cause a change: "en-US" starts from Japanese, "fr" from English.
    if (std::string(c.expected) == "en") set_language("ja");
    set_language(c.value);
    EXPECT_EQ(current_language(), c.expected) << "value: '" << c.value << "'";
  }
  set_language("en");
  // The default replaces an earlier choice, hence the switch to English first.
  set_language_default();
  EXPECT_EQ(current_language(), "ja");
}

TEST(Language, TPicksByLanguage) {
  set_language("en");
  EXPECT_EQ(t("日本語", "English"), "English");
  set_language("ja");
  EXPECT_EQ(t("日本語", "English"), "日本語");
}

}  // namespace
}  // namespace ae
