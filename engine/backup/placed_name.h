#pragma once
// The names a cached file takes in a folder: the date prefix, the collision tag and the collision
// names tried when the placed name holds a different file.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ae {

// Collision names tried after the placed name: the tagged one, then the ones numbered 2 to 99.
inline constexpr int COLLISION_NAMES = 99;

// "%Y%m%d_%H%M%S_" of the capture time's UTC breakdown (the wall-clock time where it was taken),
// or empty when the time does not break down into a calendar date.
std::string date_prefix(double capture_time);

// The device folder that holds the file (the segment before the last of the AssetPath), or "x"
// for an AssetPath without a folder.
std::string collision_tag(std::string_view rel);

// The collision name number `i` (1 to COLLISION_NAMES) of a placed name: "{stem}_{tag}{ext}" for
// 1, "{stem}_{tag}_{i}{ext}" above. The extension is the last dot and what follows it, provided
// something other than a dot stands before it ("a.b.c" has ".c"; ".hidden" and "..x" have none).
std::string collision_name(std::string_view placed_name, std::string_view tag, int i);

// The position of a name's extension (its last dot), or npos when it has none by the rule above.
std::size_t extension_start(std::string_view name);

// The AssetPath without its extension when the file is a photo that may have a Live Photo movie
// (".HEIC", ".JPG" or ".JPEG" in any letter case).
std::optional<std::string_view> live_photo_stem(std::string_view rel);

// Where the Live Photo movie of a photo may lie, in the order tried: the stem followed by ".MOV",
// then ".mov", and for a photo outside DCIM also "{stem}_3.mov", as libraries written by the Mac's
// Photos app name it. None for a file that is no such photo.
std::vector<std::string> live_photo_movies(std::string_view rel);

// AssetPath → the original file name the library records (items outside DCIM only).
using OriginalNames = std::unordered_map<std::string_view, std::string>;

// The name an AssetPath's file takes in a folder, before the date prefix: its own file name, or,
// when `originals` records an original name for it, that name's stem with the file's own
// extension, made safe as a file name. An original whose stem is empty or blank is not used.
std::string placed_base(std::string_view rel, const OriginalNames* originals);

// The name a Live Photo movie takes beside its photo, before the date prefix: the photo's placed
// stem with the movie's own extension ("IMG_1234.HEIC" and "…/5E1B_3.mov" give "IMG_1234.mov").
std::string movie_base(std::string_view photo_base, std::string_view movie_rel);

// The name the render of an edit takes beside its original, before the date prefix: the
// original's placed name (`base`) with "_edited" before its extension, and the render's own
// extension unless it is the original's in another letter case ("IMG_0001.JPG" with a
// "FullSizeRender.jpg" gives "IMG_0001_edited.JPG", with a "FullSizeRender.heic"
// "IMG_0001_edited.heic").
std::string edited_name(std::string_view base, std::string_view render_rel);

// What an item places into each of its folders, as (AssetPath, name before the date prefix): its
// own file under placed_base, its Live Photo `movie` (when cached) under movie_base, and each of
// its cached `renders` under edited_name of what it shows (a photo's ".mov" render shows the
// movie, any other the item itself).
std::vector<std::pair<std::string, std::string>> item_files(std::string_view rel, const OriginalNames* originals,
                                                            const std::optional<std::string>& movie,
                                                            const std::vector<std::string>& renders);

}  // namespace ae
