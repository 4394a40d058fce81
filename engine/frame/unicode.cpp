/*
 * Changes the case of UTF-8 text and cuts it by code points. fold_case(), to_upper() and
 * to_lower() share one path: pure ASCII text is changed byte by byte, while other text goes
 * through map_text(), which decodes each code point, looks it up in the chosen table and encodes
 * the result. prefix() decodes nothing; it only counts where code points start, and so copies
 * malformed bytes unchanged.
 */
#include "engine/frame/unicode.h"

#include <algorithm>

#include "engine/frame/case_tables.h"

namespace ae::unicode {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// The code point that starts at text[i], advancing i past it. A malformed byte gives U+FFFD and
// is skipped alone.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to 0,
  // which is below 0x80, and is rejected.
  char32_t least = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  }
  // length is still 0 for a stray continuation byte or a lead of F8 and above; the other test
  // catches a sequence cut off by the end of the text.
  if (length == 0 || i + length > text.size()) {
    ++i;
    return REPLACEMENT;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: C3 41
      // gives U+FFFD and then "A".
      ++i;
      return REPLACEMENT;
    }
    // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives U+00E9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return REPLACEMENT;
  }
  i += length;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Every code point of the text through one of the tables.
std::string map_text(std::string_view text, std::span<const CaseMapping> table) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    // The binary search needs the table sorted by `from`. A code point without an entry is copied
    // as it is.
    const auto it = std::lower_bound(table.begin(), table.end(), cp,
                                     [](const CaseMapping& m, char32_t c) { return m.from < c; });
    if (it == table.end() || it->from != cp) {
      append_utf8(out, cp);
      continue;
    }
    // One code point can become several, as the sharp s folds to "ss"; zeros are unused places.
    for (const char32_t to : it->to)
      if (to != 0) append_utf8(out, to);
  }
  return out;
}

}  // namespace

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

namespace {

// ASCII text, as most names and paths of a library are, needs no table: of its characters only
// the letters have a case mapping, each to the other case's letter.
std::string ascii_cased(std::string_view text, char first, char last) {
  std::string out(text);
  for (char& c : out)
    if (c >= first && c <= last) c = static_cast<char>(c ^ 0x20);
  return out;
}

}  // namespace

std::string fold_case(std::string_view text) {
  return is_ascii(text) ? ascii_cased(text, 'A', 'Z') : map_text(text, fold_table());
}

std::string to_upper(std::string_view text) {
  return is_ascii(text) ? ascii_cased(text, 'a', 'z') : map_text(text, upper_table());
}

std::string to_lower(std::string_view text) {
  return is_ascii(text) ? ascii_cased(text, 'A', 'Z') : map_text(text, lower_table());
}

std::string prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    // Takes the lead byte, then its continuation bytes, so a character is not split: the first
    // code point of "éa" is two bytes long.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace ae::unicode
