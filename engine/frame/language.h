#pragma once
// Display language of every engine text.
#include <string>
#include <string_view>

namespace ae {

// "en" when the text, lower-cased, starts with "en"; "ja" for anything else.
void set_language(std::string_view lang);
// The same for an absent value: Japanese.
void set_language_default();
std::string current_language();

// The Japanese text when the language is "ja", else the English one.
std::string t(std::string_view ja, std::string_view en);

// A text that exists in both languages (report names, special folder names).
struct TextPair {
  std::string_view ja;
  std::string_view en;
  std::string pick() const { return t(ja, en); }
};

}  // namespace ae
