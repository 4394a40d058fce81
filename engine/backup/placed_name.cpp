/*
 * Turns an AssetPath into the names its files take in a folder, keeping no state between calls.
 * extension_start decides where a stem ends, so the photo, movie, render and collision names all
 * split by one rule. item_files ties the naming together: it fixes the photo's name with
 * placed_base, derives the movie's name from that, then names each render after whichever of the
 * two it shows. It applies neither the date prefix nor a collision name.
 */
#include "engine/backup/placed_name.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "engine/download/remote_file.h"
#include "engine/frame/names.h"
#include "engine/frame/unicode.h"
#include "engine/library/asset_trees.h"
#include "engine/library/capture_time.h"

namespace ae {

std::string date_prefix(double capture_time) {
  const std::optional<CalendarTime> c = _gmtime_or_none(capture_time);
  if (!c) return {};
  // A four-digit year gives 16 characters; snprintf would cut a longer text short rather than
  // overrun the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d_", c->year, c->month, c->day, c->hour, c->minute,
                c->second);
  return text;
}

// For "DCIM/100APPLE/IMG_1.HEIC" the folder part is "DCIM/100APPLE" and the tag "100APPLE"; for
// "a/b.jpg" no second slash exists and the tag is "a".
std::string collision_tag(std::string_view rel) {
  const std::size_t last = rel.rfind('/');
  if (last == std::string_view::npos) return "x";
  const std::string_view folder = rel.substr(0, last);
  const std::size_t before = folder.rfind('/');
  return std::string(folder.substr(before == std::string_view::npos ? 0 : before + 1));
}

std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A name of dots alone gives npos from the search, which is also >= dot, so it has no extension
  // either.
  if (dot == std::string_view::npos || name.find_first_not_of('.') >= dot) return std::string_view::npos;
  return dot;
}

std::string collision_name(std::string_view placed_name, std::string_view tag, int i) {
  const std::size_t dot = extension_start(placed_name);
  // When dot is npos, substr takes the whole name, so "README" with tag "x" becomes "README_x".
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
  // Only the last segment is searched, so a dot in a folder name never counts. The position is
  // relative to that segment, hence name_start is added back below: "DCIM/100APPLE/IMG_1.HEIC" has
  // 14 + 5, a stem of 19 characters. The result is a view into the caller's `rel` and must not
  // outlive it.
  const std::size_t dot = extension_start(rel.substr(name_start));
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(rel.substr(name_start + dot));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".HEIC" && ext != ".JPG" && ext != ".JPEG") return std::nullopt;
  return rel.substr(0, name_start + dot);
}

std::vector<std::string> live_photo_movies(std::string_view rel) {
  const std::optional<std::string_view> stem = live_photo_stem(rel);
  if (!stem) return {};
  std::vector<std::string> movies = {std::string(*stem) + ".MOV", std::string(*stem) + ".mov"};
  if (!rel.starts_with(std::string(DCIM_TREE) + "/")) movies.push_back(std::string(*stem) + "_3.mov");
  return movies;
}

namespace {

std::string_view stem_of(std::string_view name) { return name.substr(0, extension_start(name)); }

std::string_view extension_of(std::string_view name) {
  const std::size_t dot = extension_start(name);
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

}  // namespace

std::string placed_base(std::string_view rel, const OriginalNames* originals) {
  std::string own = asset_name(rel);
  if (!originals) return own;
  const auto original = originals->find(rel);
  if (original == originals->end()) return own;
  const std::string_view stem = stem_of(original->second);
  if (stem.find_first_not_of(" \t") == std::string_view::npos) return own;
  // An original "Beach.png" for a file "5E1B.heic" gives "Beach.heic": the extension must follow
  // the bytes actually stored.
  return safe(std::string(stem) + std::string(extension_of(own)));
}

std::string movie_base(std::string_view photo_base, std::string_view movie_rel) {
  return std::string(stem_of(photo_base)) + std::string(extension_of(asset_name(movie_rel)));
}

std::string edited_name(std::string_view base, std::string_view render_rel) {
  const std::string_view own = extension_of(base);
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  const std::string_view render = extension_of(render_rel.substr(render_rel.rfind('/') + 1));
  const bool same = unicode::to_upper(std::string(own)) == unicode::to_upper(std::string(render));
  return std::string(stem_of(base)) + "_edited" + std::string(same ? own : render);
}

std::vector<std::pair<std::string, std::string>> item_files(std::string_view rel, const OriginalNames* originals,
                                                            const std::optional<std::string>& movie,
                                                            const std::vector<std::string>& renders) {
  std::vector<std::pair<std::string, std::string>> files;
  const std::string name = placed_base(rel, originals);
  files.emplace_back(rel, name);
  if (movie) files.emplace_back(*movie, movie_base(name, *movie));
  for (const std::string& render : renders) {
    const bool movie_render = render.ends_with(".mov") && live_photo_stem(rel);
    // files[1] is the movie because it is added before any render. With no movie cached, its name
    // is derived from the render instead: "IMG_1.HEIC" gives "IMG_1.mov", and the render becomes
    // "IMG_1_edited.mov".
    const std::string shown = !movie_render ? name : movie ? files[1].second : movie_base(name, render);
    files.emplace_back(render, edited_name(shown, render));
  }
  return files;
}

}  // namespace ae
