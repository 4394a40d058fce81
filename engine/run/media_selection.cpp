/*
 * Works out two parts of a backup's folder layout: the media types that get folders, and the year
 * and month folder of an item. The type option is first reduced to a set of keys and then matched
 * against MEDIA_TYPES, which fixes the order and drops unknown keys.
 */
#include "engine/run/media_selection.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/frame/names.h"
#include "engine/library/capture_time.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view SPACE = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(SPACE);
  // A piece of nothing but white space has no first character to keep and becomes empty.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(SPACE) - first + 1);
}

std::set<std::string, std::less<>> listed_keys(const std::variant<std::string, std::vector<std::string>>& option) {
  // Entries of a list are taken as they are; only the pieces of a text are trimmed.
  if (const auto* list = std::get_if<std::vector<std::string>>(&option)) return {list->begin(), list->end()};
  const std::string_view text = std::get<std::string>(option);
  // "all" and "none" count only as the whole text. Inside a list such as "all,x" they are ordinary
  // pieces.
  if (text == "all") return {MEDIA_TYPES.begin(), MEDIA_TYPES.end()};
  std::set<std::string, std::less<>> keys;
  if (text == "none") return keys;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // For the last piece the length is computed from npos and is far too large, which substr cuts
    // to the end of the text. "a, b" gives "a" and then "b".
    keys.emplace(trimmed(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) return keys;
    start = comma + 1;
  }
}

}  // namespace

std::vector<std::string_view> wanted_media_types(const std::variant<std::string, std::vector<std::string>>& option) {
  const auto keys = listed_keys(option);
  std::vector<std::string_view> wanted;
  std::ranges::copy_if(MEDIA_TYPES, std::back_inserter(wanted), [&](std::string_view k) { return keys.contains(k); });
  return wanted;
}

std::filesystem::path date_folder(std::optional<double> capture_time) { return date_folder(capture_time, sp("nodate")); }

std::filesystem::path date_folder(std::optional<double> capture_time, std::string_view nodate) {
  // A time of exactly 0 is treated like an absent one.
  const auto when = capture_time && *capture_time != 0 ? _gmtime_or_none(*capture_time) : std::nullopt;
  if (!when) return platform::from_utf8(nodate);
  char year[8], month[16];
  std::snprintf(year, sizeof year, "%04d", when->year);
  // Year 2024 and month 3 give "2024/2024-03"; the padding keeps the folders in date order when
  // sorted by name.
  std::snprintf(month, sizeof month, "%04d-%02d", when->year, when->month);
  return std::filesystem::path(year) / month;
}

}  // namespace ae
