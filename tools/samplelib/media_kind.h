#pragma once
// The kinds of photo and video a sample holds, with the raw values the Photos database stores for
// them.
#include <cstdint>
#include <span>
#include <string_view>

namespace samplelib {

struct MediaKind {
  std::string_view name;
  std::string_view extension;  // with its dot, as the phone writes it
  std::string_view type_identifier;
  int kind;           // ZKIND: 0 photo, 1 video
  int subtype;        // ZKINDSUBTYPE
  int playback;       // ZPLAYBACKSTYLE: 1 still, 2 animated, 3 Live Photo, 4 video
  int depth;          // ZDEPTHTYPE: 1 portrait
  int camera;         // ZCAMERACAPTUREDEVICE: 1 front camera
  bool live_pair;     // a .MOV of the same name lies beside the photo
  std::uint64_t weight;  // how common the kind is among generated items
};

// Every kind once; the first items of a sample take them in this order, so that every sample shows
// all of them.
std::span<const MediaKind> media_kinds();

// Picks a kind by weight from a uniform number in [0, total_media_weight()).
const MediaKind& media_kind_by_weight(std::uint64_t point);
std::uint64_t total_media_weight();

}  // namespace samplelib
