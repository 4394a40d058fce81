/*
 * Builds and takes apart names by text work alone, without looking at the disk. extension_start
 * decides where a name splits, and both collision_name and live_photo_stem rely on it, so they
 * agree on what counts as an extension.
 */
#include "engine/backup/placed_name.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "engine/library/capture_time.h"

namespace ae {

std::string date_prefix(double capture_time) {
  const std::optional<CalendarTime> c = _gmtime_or_none(capture_time);
  if (!c) return {};
  char text[32];
  // A time of 5 March 2024, 07:08:09 gives "20240305_070809_".
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d_", c->year, c->month, c->day, c->hour, c->minute,
                c->second);
  return text;
}

std::string collision_tag(std::string_view rel) {
  const std::size_t last = rel.rfind('/');
  if (last == std::string_view::npos) return "x";
  // For "DCIM/100APPLE/IMG_1.HEIC" this is "DCIM/100APPLE", and the tag becomes "100APPLE"; for
  // "a/b" no earlier slash is left and the tag is "a".
  const std::string_view folder = rel.substr(0, last);
  const std::size_t before = folder.rfind('/');
  return std::string(folder.substr(before == std::string_view::npos ? 0 : before + 1));
}

std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // In "..x" the first character other than a dot is at 2 and the last dot at 1, so there is no
  // extension; in "a.b" they are at 0 and 1. For a name of dots alone the search gives npos, which
  // is also not below the dot.
  if (dot == std::string_view::npos || name.find_first_not_of('.') >= dot) return std::string_view::npos;
  return dot;
}

std::string collision_name(std::string_view placed_name, std::string_view tag, int i) {
  const std::size_t dot = extension_start(placed_name);
  const std::string_view stem = placed_name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : placed_name.substr(dot);
  std::string name(stem);
  name += '_';
  name += tag;
  if (i > 1) {
    name += '_';
    name += std::to_string(i);
  }
  name += ext;
  return name;
}

std::optional<std::string_view> live_photo_stem(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  // Only the last segment is searched, so a dot in a folder name is not taken for an extension.
  // The result counts from name_start, which is added back below.
  const std::size_t dot = extension_start(rel.substr(name_start));
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(rel.substr(name_start + dot));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".HEIC" && ext != ".JPG" && ext != ".JPEG") return std::nullopt;
  return rel.substr(0, name_start + dot);
}

}  // namespace ae
