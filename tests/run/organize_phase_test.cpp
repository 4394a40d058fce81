// Phase 4 on a library built in memory and a real cache: counters, progress, the trees of unsorted
// items and media types, and the summary lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"
#include "engine/run/organize_phase.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/report_times.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// Four digits with leading zeros keep text order and number order the same: asset(7) ends in
// IMG_0007.JPG. The result is 26 characters, well within the buffer.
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
      for (int i = 0; i < 400; ++i) members.push_back(*review.index.all_files.find(asset(i)));
      review.index.album_keys["Album " + std::to_string(a)] = "key" + std::to_string(a);
    }
    for (const auto& f : review.index.all_files)
      if (f != asset(401)) review.index.dates.insert_or_assign(f, 1689379199.0);  // 2023-07-14
    review.index.media.insert_or_assign(*review.index.all_files.find(asset(401)), {"ビデオ"});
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
  test::FakeClock still;  // the counts alone decide; no two seconds pass
  test::ChannelCapture capture;
  organize_phase(options, lib.folders, lib.review, 0);

  // Every 200 items and at each loop's end: the albums' 4000 placements, the two unsorted items,
  // the 402 items looked at for media types.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> done;
  for (const auto& p : capture.progress()) {
    EXPECT_EQ(p.phase, "organize");
    done.emplace_back(p.done, p.total);
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> expected_done;
  for (std::uint64_t n = 200; n <= 4000; n += 200) expected_done.emplace_back(n, 4000);
  for (const auto& d : {std::pair<std::uint64_t, std::uint64_t>{2, 2}, {200, 402}, {400, 402}, {402, 402}})
    expected_done.push_back(d);
  EXPECT_EQ(done, expected_done);
  EXPECT_EQ(capture.progress()[19].name, "IMG_0399.JPG");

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

// However slowly the items go (a clock that moves on by 0.4 s at every reading stands for a busy
// drive), each placement loop and the prune report at least every two seconds, on the counter
// line and in the progress.
TEST(OrganizePhase, EveryLoopReportsAtLeastEveryTwoSeconds) {
  Library lib;
  for (int i = 402; i < 800; ++i) {
    const std::string_view item = *lib.review.index.all_files.insert(asset(i)).first;
    test::write_file(lib.folders.cache / asset(i), "photo " + std::to_string(i));
    if (i >= 700) lib.review.index.hidden.insert(item);  // a hundred hidden photos
  }
  lib.review.index.hidden_members["Album 0"] = {*lib.review.index.all_files.find(asset(750))};
  lib.review.shown = shown_items(lib.review.index);
  RunOptions options;
  options.lang = "en";
  options.prune = true;
  set_language("en");
  test::FakeClock slow;
  test::ChannelCapture capture;
  // Each report with the time it came at, by the loop it comes from: the counter line's label, the
  // progress's total.
  std::map<std::string, std::vector<double>> counters;
  std::map<std::uint64_t, std::vector<double>> progress;
  set_logger([&](const std::string& text, const std::string&) {
    if (text.starts_with("\r   ")) counters[text.substr(4, text.find_first_of("0123456789") - 4)].push_back(slow.time());
  });
  set_progress_handler([&](const std::string& phase, std::uint64_t, std::uint64_t total, std::uint64_t, std::uint64_t,
                           const std::string&) {
    if (phase == "organize") progress[total].push_back(slow.time());
  });
  slow.tick = 0.4;
  organize_phase(options, lib.folders, lib.review, 0);
  slow.tick = 0;

  const std::vector<std::string> loops = {"albums ", "unsorted ", "media types ", "hidden ",
                                          "checking the names of hidden photos ", "checking for removed items: "};
  for (const std::string& loop : loops) {
    SCOPED_TRACE(loop);
    ASSERT_GE(counters[loop].size(), 20u);
    EXPECT_LE(test::longest_silence(counters[loop]), PROGRESS_SECONDS + 0.8);
  }
  // Albums (4000 placements), unsorted (300), media types (800 items), the hidden folder (100), the
  // hidden photos' names elsewhere (100 and one in an album), the prune (no total).
  for (const std::uint64_t total : {4000u, 300u, 800u, 100u, 101u, 0u}) {
    SCOPED_TRACE(total);
    ASSERT_GE(progress[total].size(), 20u);
    EXPECT_LE(test::longest_silence(progress[total]), PROGRESS_SECONDS + 0.8);
  }
  set_language("ja");
}

}  // namespace
}  // namespace ae
