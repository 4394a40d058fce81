/*
 * Derives an item's media types from raw column values and the file extension. Matches are marked
 * in flags parallel to MEDIA_TYPES and collected afterwards, so the result follows that list's
 * order, not the order of the tests, and holds no duplicates.
 */
#include "engine/library/media_types.h"

#include "engine/frame/names.h"
#include "engine/frame/unicode.h"

namespace ae {

std::string file_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // "a.tar.gz" gives ".gz", while ".gif" and "..gif" give nothing because only dots, or nothing,
  // precede the last dot.
  if (dot == std::string_view::npos || name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return "";
  return std::string(name.substr(dot));
}

std::vector<std::string_view> classify_media_all(const DbValue& kind, const DbValue& subtype, const DbValue& playback,
                                                 const DbValue& depth, const DbValue& camdev,
                                                 const std::optional<std::string>& filename) {
  const std::string ext = filename ? unicode::to_lower(file_extension(*filename)) : "";
  std::vector<bool> found(MEDIA_TYPES.size(), false);
  auto mark = [&](std::string_view key) {
    for (std::size_t i = 0; i < MEDIA_TYPES.size(); ++i)
      if (MEDIA_TYPES[i] == key) found[i] = true;
  };
  // A video gets at most one subtype besides its own type, whereas the tests for other items are
  // independent and may all apply.
  if (equals_number(kind, 1)) {
    mark("ビデオ");
    if (equals_number(subtype, 103))
      mark("画面録画");
    else if (equals_number(subtype, 102))
      mark("スローモーション");
    else if (equals_number(subtype, 101))
      mark("タイムラプス");
  } else {
    if (equals_number(subtype, 10)) mark("スクリーンショット");
    if (equals_number(subtype, 1)) mark("パノラマ");
    // The extension alone suffices here, whatever the playback value says.
    if (equals_number(playback, 2) || ext == ".gif") mark("アニメーション");
    if (equals_number(depth, 1)) mark("ポートレート");
    if (equals_number(subtype, 2) || equals_number(playback, 3)) mark("Live Photos");
    if (equals_number(camdev, 1)) mark("セルフィー");
  }
  std::vector<std::string_view> types;
  for (std::size_t i = 0; i < MEDIA_TYPES.size(); ++i)
    if (found[i]) types.push_back(MEDIA_TYPES[i]);
  return types;
}

}  // namespace ae
