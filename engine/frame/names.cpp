/*
 * Turns keys into folder names of the current language, builds sets of taken names, and cleans
 * text for use as a file name. sp() and media_name() look a key up in the header's tables and
 * choose the text through pick(), so their results change with the language. The two sets hold
 * both languages instead and are built once, at first use. Their entries have passed through
 * normalize_name(), so a name must pass through it too before it is looked up.
 */
#include "engine/frame/names.h"

#include <algorithm>
#include <stdexcept>

#include "engine/frame/unicode.h"
#include "engine/platform/paths.h"

namespace ae {

std::string sp(std::string_view key) {
  for (const auto& s : SPECIAL)
    if (s.key == key) return s.name.pick();
  throw std::invalid_argument("unknown special folder key: " + std::string(key));
}

std::string media_name(std::string_view key) {
  // The two arrays are parallel: an index found in MEDIA_TYPES picks the entry of MEDIA_NAMES, so
  // both must keep the same order.
  for (std::size_t i = 0; i < MEDIA_TYPES.size(); ++i)
    if (MEDIA_TYPES[i] == key) return MEDIA_NAMES[i].pick();
  throw std::invalid_argument("unknown media type: " + std::string(key));
}

SpecialNames special_names() {
  // The values fill the fields by position, in their order of declaration. As they are all
  // strings, swapping two would still compile and put names under the wrong field.
  SpecialNames out{sp("unsorted"), sp("removed"), sp("media"), sp("nodate"), sp("shared"),
                   sp("hidden"),   sp("favorites"), {}};
  for (const auto key : MEDIA_TYPES) out.types.emplace_back(std::string(key), media_name(key));
  return out;
}

std::string normalize_name(std::string_view name) { return unicode::fold_case(platform::normcase(name)); }

const std::set<std::string>& internal_names() {
  static const std::set<std::string> names = [] {
    std::vector<std::string_view> raw = {CACHE_DIR, RENAME_TMP, STATE_FILE, SETTINGS_FILE, DB_DIR, SCHEMA_DUMP};
    // raw holds only views, so this string and journal_tmp must live until the loop below has
    // copied the normalized names into the set.
    const std::string state_tmp = std::string(STATE_FILE) + ".tmp";
    raw.push_back(state_tmp);
    const std::string journal_tmp = std::string(MOVE_JOURNAL) + ".tmp";
    raw.push_back(MOVE_JOURNAL);
    raw.push_back(journal_tmp);
    for (const auto& s : SPECIAL) {
      // The names of the undated folder stay out of the set, so it does not bar an album from
      // having them.
      if (s.key == "nodate") continue;
      raw.push_back(s.name.ja);
      raw.push_back(s.name.en);
    }
    for (const auto& report : {FAILED_REPORT, CLOUD_REPORT, MEDIA_DIAGNOSTICS}) {
      raw.push_back(report.ja);
      raw.push_back(report.en);
    }
    std::set<std::string> out;
    for (const auto n : raw) out.insert(normalize_name(n));
    return out;
  }();
  return names;
}

const std::set<std::string>& _special_whitelist() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    for (const auto& s : SPECIAL) {
      out.insert(normalize_name(s.name.ja));
      out.insert(normalize_name(s.name.en));
    }
    for (const auto& m : MEDIA_NAMES) {
      out.insert(normalize_name(m.ja));
      out.insert(normalize_name(m.en));
    }
    return out;
  }();
  return names;
}

// Expects upper case: "con" gives false. COM1 and COM9 match, COM0 and COM10 do not.
bool is_reserved_device_name(std::string_view n) {
  if (n == "AUX" || n == "CON" || n == "NUL" || n == "PRN") return true;
  return n.size() == 4 && (n.substr(0, 3) == "COM" || n.substr(0, 3) == "LPT") && n[3] >= '1' && n[3] <= '9';
}

namespace {

// The white space that a trim removes, as UTF-8 sequences: ASCII and Unicode spaces and separators.
constexpr std::array<std::string_view, 29> WHITE_SPACE = {
    " ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\x1c",   "\x1d",
    "\x1e",   "\x1f",   "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002",
    "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
    "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

// Gives the length in bytes, not characters: 3 for a leading U+3000. 0 means no white space and
// ends the loop in trim_white().
std::size_t white_prefix(std::string_view s) {
  for (const auto w : WHITE_SPACE)
    if (s.starts_with(w)) return w.size();
  return 0;
}

std::size_t white_suffix(std::string_view s) {
  for (const auto w : WHITE_SPACE)
    if (s.ends_with(w)) return w.size();
  return 0;
}

std::string_view trim_white(std::string_view s) {
  while (std::size_t n = white_prefix(s)) s.remove_prefix(n);
  while (std::size_t n = white_suffix(s)) s.remove_suffix(n);
  return s;
}

}  // namespace

std::string safe(std::string_view name) {
  std::string replaced(name);
  for (char& c : replaced)
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  // " a/b.. " has become " a_b.. " by now; the trim leaves "a_b.." and the next loop "a_b". A name
  // of dots alone ends up empty and becomes "untitled".
  std::string_view s = trim_white(replaced);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  std::string out = s.empty() ? std::string("untitled") : std::string(s);
  // Control characters are no part of a file name on Windows, and a NUL would cut the name short
  // wherever it reaches the system: a title holding one would lead to another album's folder.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  // The part before the first dot decides: "con.txt" has the stem "con", matches as "CON" and
  // becomes "_con.txt".
  const std::string stem = out.substr(0, out.find('.'));
  if (is_reserved_device_name(unicode::to_upper(stem))) out.insert(0, "_");
  return out;
}

}  // namespace ae
