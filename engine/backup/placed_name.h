#pragma once
// The names a cached file takes in a folder: the date prefix, the collision tag and the collision
// names tried when the placed name holds a different file.
#include <optional>
#include <string>
#include <string_view>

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
// (".HEIC", ".JPG" or ".JPEG" in any letter case); the movie is that followed by ".MOV" or ".mov".
std::optional<std::string_view> live_photo_stem(std::string_view rel);

}  // namespace ae
