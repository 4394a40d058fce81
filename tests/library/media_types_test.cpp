/*
 * Runs tables of inputs through classify_media_all and file_extension and compares each result
 * with a written-out answer. A classification row carries five database values and an optional
 * file name, and its answer is the complete ordered list of media-type names, so a missing, extra
 * or misplaced name fails. The row's own label is printed on failure.
 */
#include <gtest/gtest.h>

#include "engine/library/media_types.h"

namespace ae {
namespace {

using Types = std::vector<std::string_view>;
// The value-initialized DbValue plays a column with no value, as opposed to n(0), which is an
// integer zero.
const DbValue NONE{};
DbValue n(std::int64_t v) { return v; }

struct ClassifyCase {
  const char* name;
  DbValue kind, subtype, playback, depth, camdev;
  std::optional<std::string> file;
  // Order counts, because vectors are compared: the first row needs ポートレート, then Live Photos, then
  // セルフィー.
  Types expected;
};

TEST(MediaTypes, Classification) {
  const ClassifyCase cases[] = {
      {"front-camera Live Photo with depth", n(0), n(2), NONE, n(1), n(1), "IMG_1.HEIC",
       {"ポートレート", "Live Photos", "セルフィー"}},
      {"screen recording", n(1), n(103), NONE, NONE, NONE, "RPReplay.MP4", {"画面録画", "ビデオ"}},
      {"slow motion", n(1), n(102), NONE, NONE, NONE, "IMG_2.MOV", {"スローモーション", "ビデオ"}},
      {"time-lapse", n(1), n(101), NONE, NONE, NONE, "IMG_3.MOV", {"タイムラプス", "ビデオ"}},
      {"a video never takes photo types", n(1), n(2), n(3), n(1), n(1), "IMG_4.GIF", {"ビデオ"}},
      {"floating kind counts as a video", 1.0, n(0), NONE, NONE, NONE, "IMG_5.MOV", {"ビデオ"}},
      {"text kind is a photo", std::string("1"), n(10), NONE, NONE, NONE, "IMG_6.PNG", {"スクリーンショット"}},
      {"GIF whatever its playback", n(0), n(0), n(0), NONE, NONE, "anim.GIF", {"アニメーション"}},
      {"lower-case gif", NONE, NONE, NONE, NONE, NONE, "anim.gif", {"アニメーション"}},
      {"a name that is only .gif has no extension", n(0), NONE, NONE, NONE, NONE, ".gif", {}},
      {"animated by playback", n(0), n(0), n(2), NONE, NONE, "IMG_7.HEIC", {"アニメーション"}},
      {"Live Photo by playback", n(0), n(0), n(3), NONE, NONE, "IMG_8.HEIC", {"Live Photos"}},
      {"panorama", n(0), n(1), NONE, NONE, NONE, "IMG_9.JPG", {"パノラマ"}},
      {"plain photo", n(0), n(0), NONE, NONE, NONE, "IMG_10.HEIC", {}},
      {"absent file name", n(0), n(0), NONE, NONE, n(1), std::nullopt, {"セルフィー"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_media_all(c.kind, c.subtype, c.playback, c.depth, c.camdev, c.file), c.expected) << c.name;
}

TEST(MediaTypes, Extension) {
  // The last dot decides, so "a.b.jpg" gives ".jpg". Leading dots start no extension, which leaves
  // "..gif" with none, while "x." keeps its bare dot.
  const std::pair<const char*, const char*> cases[] = {
      {"IMG_1.HEIC", ".HEIC"}, {"a.b.jpg", ".jpg"}, {"noext", ""}, {".gif", ""}, {"..gif", ""}, {"x.", "."}, {"", ""},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(file_extension(name), ext) << name;
}

}  // namespace
}  // namespace ae
