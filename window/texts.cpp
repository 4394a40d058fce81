/*
 * Finds texts in STR by key and language and fills in their placeholders. Names known only at run
 * time become keys through TextKey::find; phrase_text looks up the phrase and its values in one
 * language and passes them to fill.
 */
#include "window/texts.h"

#include <string>

namespace ae::gui {

std::optional<TextKey> TextKey::find(std::string_view name) {
  for (std::size_t i = 0; i < TEXT_COUNT; ++i) {
    if (STR[i].key == name) return TextKey(i);
  }
  return std::nullopt;
}

std::string_view text_in(TextKey key, std::string_view lang) {
  const TextEntry& entry = STR[key.index()];
  return lang == "ja" ? entry.ja : entry.en;
}

// The span borrows the list's array, which lives until the caller's full expression ends.
std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  return fill(text, std::span(values.begin(), values.size()));
}

// Inserted values aren't scanned again: "{a}{b}" with {a} as "{b}" and {b} as "x" gives "{b}x".
// When several placeholders match at one position, the first in the list wins.
std::string fill(std::string_view text, std::span<const std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      // An empty placeholder would match everywhere without moving i forward, and the loop would
      // never end.
      if (!placeholder.empty() && text.substr(i, placeholder.size()) == placeholder) {
        out += value;
        i += placeholder.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string phrase_text(const Phrase& phrase, std::string_view lang) {
  std::vector<std::pair<std::string_view, std::string_view>> values;
  values.reserve(phrase.values.size());
  for (const auto& [placeholder, key] : phrase.values) values.emplace_back(placeholder, text_in(key, lang));
  return fill(text_in(phrase.key, lang), values);
}

std::optional<TextKey> step_key(int step) { return TextKey::find("step" + std::to_string(step)); }

std::optional<TextKey> phase_key(std::string_view phase) {
  return TextKey::find("phase_" + std::string(phase));
}

}  // namespace ae::gui
