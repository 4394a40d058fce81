/*
 * Keeps the table of media kinds and picks from it by weight. The table is static, so the span and
 * references handed out stay valid for the whole run.
 */
#include "tools/samplelib/media_kind.h"

#include <array>
#include <numeric>

namespace samplelib {
namespace {

// The weights add up to 100, so each reads as a percentage. Reordering rows changes which kinds
// the first items take and which kind a given random number selects.
constexpr std::array<MediaKind, 15> KINDS = {{
    {"photo", ".HEIC", "public.heic", 0, 0, 1, 0, 0, false, 40},
    {"photo_jpeg", ".JPG", "public.jpeg", 0, 0, 1, 0, 0, false, 8},
    {"live_photo", ".HEIC", "public.heic", 0, 2, 3, 0, 0, true, 16},
    {"screenshot", ".PNG", "public.png", 0, 10, 1, 0, 0, false, 6},
    {"panorama", ".HEIC", "public.heic", 0, 1, 1, 0, 0, false, 2},
    {"animated_gif", ".GIF", "com.compuserve.gif", 0, 0, 2, 0, 0, false, 1},
    {"still_gif", ".GIF", "com.compuserve.gif", 0, 0, 1, 0, 0, false, 1},
    {"portrait", ".HEIC", "public.heic", 0, 0, 1, 1, 0, false, 4},
    {"selfie", ".HEIC", "public.heic", 0, 0, 1, 0, 1, false, 4},
    {"live_portrait_selfie", ".HEIC", "public.heic", 0, 2, 3, 1, 1, true, 2},
    {"video", ".MOV", "com.apple.quicktime-movie", 1, 0, 4, 0, 0, false, 10},
    {"front_camera_video", ".MOV", "com.apple.quicktime-movie", 1, 0, 4, 0, 1, false, 2},
    {"time_lapse", ".MOV", "com.apple.quicktime-movie", 1, 101, 4, 0, 0, false, 1},
    {"slow_motion", ".MOV", "com.apple.quicktime-movie", 1, 102, 4, 0, 0, false, 1},
    {"screen_recording", ".MP4", "public.mpeg-4", 1, 103, 4, 0, 0, false, 2},
}};

constexpr std::uint64_t TOTAL_WEIGHT =
    std::accumulate(KINDS.begin(), KINDS.end(), std::uint64_t{0},
                    [](std::uint64_t sum, const MediaKind& k) { return sum + k.weight; });

}  // namespace

std::span<const MediaKind> media_kinds() { return KINDS; }

std::uint64_t total_media_weight() { return TOTAL_WEIGHT; }

// Steps through the weights, subtracting each one passed: point 50 drops to 10 after photo and to
// 2 after photo_jpeg, and 2 is below 16, so it selects live_photo. The last row is returned only
// for a point at or above the total.
const MediaKind& media_kind_by_weight(std::uint64_t point) {
  for (const MediaKind& k : KINDS) {
    if (point < k.weight) return k;
    point -= k.weight;
  }
  return KINDS.back();
}

}  // namespace samplelib
