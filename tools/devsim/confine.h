#pragma once
// Maps a path sent by the AFC client onto the phone's folder, never outside it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

struct ConfinedPath {
  uint64_t status = 0;                 // AFC status; 0 when `real` may be used
  std::string relative;                // "DCIM/100APPLE/IMG_0001.JPG" form, for fault lookups
  std::filesystem::path real;          // resolved (links followed), inside the root
};

// The '/'-joined form of a requested path ("/DCIM//100APPLE/." gives "DCIM/100APPLE"); empty when it
// climbs with "..".
std::optional<std::string> relative_form(std::string_view requested);

// "DCIM" and "/DCIM" both name the root's DCIM; "." and empty segments are ignored. A ".."
// segment, or a link that resolves outside the root, is refused with AFC_E_PERM_DENIED; a
// missing object gives AFC_E_OBJECT_NOT_FOUND.
ConfinedPath confine(const std::filesystem::path& real_root, std::string_view requested);

// The symbolic link that `requested` names, its last segment not followed, when its folder lies
// inside the root: a phone's AFC answers GetFileInfo about such a link itself (S_IFLNK, with its
// target as written), wherever it leads. None for anything else.
std::optional<std::filesystem::path> link_named(const std::filesystem::path& real_root, std::string_view requested);

}  // namespace devsim
