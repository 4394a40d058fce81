// Phase 4 on a library built in memory and a real cache: counters, progress, the trees of unsorted
// items and media types, and the summary lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/frame/language.h"
#include "engine/run/organize_phase.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

std::string asset(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "DCIM/100APPLE/IMG_%04d.JPG", i);
  return name;
}

// Ten albums of the same 400 photos (4000 placements), one photo not in the cache (which the library
// marks as kept in iCloud only); two photos in no album, one of them a video without a capture time.
struct Library {
  Library() {
    for (int i = 0; i < 402; ++i) review.index.all_files.insert(asset(i));
    for (int a = 0; a < 10; ++a) {
      auto& members = review.index.albums["Album " + std::to_string(a)];
      for (int i = 0; i < 400; ++i) members.push_back(asset(i));
      review.index.album_keys["Album " + std::to_string(a)] = "key" + std::to_string(a);
    }
    for (const auto& f : review.index.all_files)
      if (f != asset(401)) review.index.dates[f] = 1689379199.0;  // 2023-07-14
    review.index.media[*review.index.all_files.find(asset(401))] = {"ビデオ"};
    for (int i = 1; i < 402; ++i) test::write_file(folders.cache / asset(i), "photo " + std::to_string(i));
    review.index.not_local.insert(*review.index.all_files.find(asset(0)));
    review.shown = shown_items(review.index);
  }
  test::TempDir dir;
  BackupFolders folders{dir / "out", dir / "out" / "_cache_DCIM"};
  ReviewResult review;
};

TEST(OrganizePhase, CountersProgressTreesAndSummary) {
  Library lib;
  RunOptions options;
  options.lang = "en";
  set_language("en");
  test::ChannelCapture capture;
  organize_phase(options, lib.folders, lib.review, 0);

  std::vector<std::uint64_t> done;
  for (const auto& p : capture.progress()) {
    EXPECT_EQ(p.phase, "organize");
    EXPECT_EQ(p.total, 4000u);
    done.push_back(p.done);
  }
  std::vector<std::uint64_t> every_200;
  for (std::uint64_t n = 200; n <= 4000; n += 200) every_200.push_back(n);
  EXPECT_EQ(done, every_200);
  EXPECT_EQ(capture.progress().back().name, "IMG_0399.JPG");

  const fs::path& out = lib.folders.out;
  const std::string expected = "[4/4] Organizing into album folders → " + out.string() +
                               "\n\r   albums 2000/4000\r   albums 4000/4000\r   albums 4000/4000\n"
                               "   🏷 By media type: 1 items organized into _MediaTypes (Screen Recordings, Slo-mo, "
                               "Time-lapse, Videos, Screenshots, Panoramas, Animated, Portrait, Live Photos, Selfies)\n"
                               "\n✅ Done  → " + out.string() + "\n"
                               "   ※ 1 files were not found on the device (probably iCloud-optimized).\n"
                               "     Set Settings → Photos → \"Download and Keep Originals\", wait, then run again.\n";
  EXPECT_EQ(capture.text(), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(out / "Album 3"), {}), 399);
  EXPECT_TRUE(fs::exists(out / "_Unsorted" / "2023" / "2023-07" / "20230714_235959_IMG_0400.JPG"));
  EXPECT_TRUE(fs::exists(out / "_Unsorted" / "UnknownDate" / "IMG_0401.JPG"));
  EXPECT_TRUE(fs::exists(out / "_MediaTypes" / "Videos" / "UnknownDate" / "IMG_0401.JPG"));
  EXPECT_TRUE(fs::exists(out / "_album_state.json"));
  set_language("ja");
}

TEST(OrganizePhase, SummaryNamesFailedDownloadsAndNoneWithoutAlbums) {
  Library lib;
  RunOptions options;
  options.media_types = std::vector<std::string>{};
  {
    test::ChannelCapture capture;
    organize_phase(options, lib.folders, lib.review, 3);
    EXPECT_TRUE(capture.text().ends_with(
        "   ※ 1 個がまだ揃っていません。うち 3 件はダウンロードに失敗しています（保存先の切断など）。\n"
        "     原因を解消してから、もう一度実行してください。失敗した分だけ再取得します。\n"))
        << capture.text();
    EXPECT_FALSE(capture.logged("🏷"));
    EXPECT_FALSE(fs::exists(lib.folders.out / "_メディアタイプ"));
  }
  Library empty;
  empty.review.index.albums = {};
  empty.review.shown.unsorted.clear();
  test::ChannelCapture capture;
  organize_phase(options, empty.folders, empty.review, 0);
  EXPECT_TRUE(capture.logged("\r   アルバム振り分け 0/0\n")) << capture.text();
  EXPECT_FALSE(capture.logged("※"));
}

// The summary counts items, not placements (one missing photo in ten albums is one), and advises
// downloading the originals only when the library marks some of them as kept in iCloud alone.
TEST(OrganizePhase, SummaryCountsItemsAndAdvisesOnlyWhereItHelps) {
  const std::string advice = "     Set Settings → Photos → \"Download and Keep Originals\", wait, then run again.\n";
  const struct {
    std::vector<int> in_icloud;
    std::string summary;
  } cases[] = {
      {{}, "   ※ 2 files were not found on the device (the library names them, but they are not on the iPhone).\n"},
      {{0}, "   ※ 2 files were not found on the device (1 of them are iCloud-optimized).\n" + advice},
      {{0, 1}, "   ※ 2 files were not found on the device (probably iCloud-optimized).\n" + advice},
  };
  RunOptions options;
  options.lang = "en";
  set_language("en");
  for (const auto& c : cases) {
    Library lib;
    fs::remove(lib.folders.cache / asset(1));
    lib.review.index.not_local.clear();
    for (const int i : c.in_icloud) lib.review.index.not_local.insert(*lib.review.index.all_files.find(asset(i)));
    test::ChannelCapture capture;
    organize_phase(options, lib.folders, lib.review, 0);
    EXPECT_TRUE(capture.text().ends_with("\n✅ Done  → " + lib.folders.out.string() + "\n" + c.summary))
        << capture.text();
  }
  set_language("ja");
}

}  // namespace
}  // namespace ae
