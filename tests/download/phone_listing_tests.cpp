#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/device/device_services.h"
#include "engine/download/phone_listing.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/frame/progress_pace.h"
#include "tests/download/phone_fixture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::write_file;

class PhoneListing : public test::PhoneTest {};

TEST_F(PhoneListing, FullListingInThePhonesOrderWithTheTotal) {
  test::EnglishTexts english;
  start({{"DCIM/100APPLE/IMG_0001.HEIC", std::string(10, 'a')},
         {"DCIM/100APPLE/Sub/IMG_0003.JPG", std::string(7, 'c')},
         {"DCIM/100APPLE/a\\b.JPG", "climbs"},
         {"DCIM/101APPLE/IMG_0100.JPG", std::string(5, 'd')}});
  const std::uint64_t big = 1610612736;  // 1.5 GiB, sparse
  write_file(phone_ / "DCIM/100APPLE/IMG_0002.MOV", "");
  fs::resize_file(phone_ / "DCIM/100APPLE/IMG_0002.MOV", big);

  const auto files = list_phone_files(afc());
  const std::vector<RemoteFile> expected = {{"DCIM/100APPLE/IMG_0001.HEIC", 10},
                                            {"DCIM/100APPLE/IMG_0002.MOV", big},
                                            {"DCIM/100APPLE/Sub/IMG_0003.JPG", 7},
                                            {"DCIM/101APPLE/IMG_0100.JPG", 5}};
  EXPECT_EQ(files, expected);
  EXPECT_EQ(count("afc.GetFileInfo"), 7u);  // two folders, one subfolder, four files
  EXPECT_EQ(logged_since_start(),
            "   Listing photos on the iPhone… (this can take a few minutes)\n"
            "   4 photos/videos on device, 1.5 GB total\n");
  ASSERT_EQ(capture_.events().size(), 1u);
  EXPECT_EQ(capture_.events()[0], std::make_pair(std::string("counts"), "{\"bytes\": " + std::to_string(big + 22) + "}"));
  ASSERT_EQ(capture_.progress().size(), 1u);
  const auto& p = capture_.progress()[0];
  EXPECT_EQ(p.phase, "scan");
  EXPECT_EQ(p.done + p.total + p.done_bytes + p.total_bytes, 0u);
  EXPECT_EQ(p.name, "");
}

TEST_F(PhoneListing, EmptyDcim) {
  start({});
  EXPECT_TRUE(list_phone_files(afc()).empty());
  EXPECT_TRUE(capture_.logged("   本体にある写真・動画 0 ファイル / 合計 0.0 GB\n")) << capture_.text();
  ASSERT_EQ(capture_.events().size(), 1u);
  EXPECT_EQ(capture_.events()[0].second, "{\"bytes\": 0}");
}

// The fast mode answers a dotted name from a regular file in the cache (with the cached size, even
// when the phone's differs) and asks the phone about everything else.
TEST_F(PhoneListing, FastModeTrustsOnlyCachedRegularFilesWithADot) {
  test::EnglishTexts english;
  start({{"DCIM/100APPLE/IMG_0001.HEIC", std::string(10, 'a')},
         {"DCIM/100APPLE/IMG_0002.JPG", std::string(20, 'b')},
         {"DCIM/100APPLE/IMG_0003.JPG", std::string(6, 'c')},
         {"DCIM/100APPLE/NODOT", std::string(4, 'n')},
         {"DCIM/101APPLE/IMG_0100.JPG", std::string(5, 'd')}});
  write_file(cache_ / "DCIM/100APPLE/IMG_0001.HEIC", "old");     // cached, another size
  fs::create_directories(cache_ / "DCIM/100APPLE/IMG_0002.JPG");  // a folder by that name
  write_file(cache_ / "DCIM/100APPLE/NODOT", "cached without a dot");
  // A cache folder that leads out of the cache: the guard refuses what lies below it.
  write_file(dir_ / "elsewhere/IMG_0100.JPG", "outside!");
  fs::create_directory_symlink(dir_ / "elsewhere", cache_ / "DCIM/101APPLE");

  const auto files = list_phone_files(afc(), {}, cache_);
  const std::vector<RemoteFile> expected = {{"DCIM/100APPLE/IMG_0001.HEIC", 3},
                                            {"DCIM/100APPLE/IMG_0002.JPG", 20},
                                            {"DCIM/100APPLE/IMG_0003.JPG", 6},
                                            {"DCIM/100APPLE/NODOT", 4},
                                            {"DCIM/101APPLE/IMG_0100.JPG", 5}};
  EXPECT_EQ(files, expected);
  EXPECT_EQ(count("afc.GetFileInfo"), 6u);  // everything but IMG_0001.HEIC
  EXPECT_TRUE(capture_.logged("   (skipped device queries for 1 already-downloaded files)\n")) << capture_.text();

  const auto before = count("afc.GetFileInfo");
  list_phone_files(afc());
  EXPECT_EQ(count("afc.GetFileInfo") - before, 7u);
  EXPECT_EQ(capture_.text().find("skipped device queries"), capture_.text().rfind("skipped device queries"));
}

// iCloud Photos keeps photos outside DCIM: the folders that the library names are listed after
// DCIM, their files only (a subfolder there is nothing the library named), and a named folder
// that is not on the phone gives nothing. What lies elsewhere under PhotoData is never listed.
TEST_F(PhoneListing, FoldersOutsideDcimAreListedAfterIt) {
  test::EnglishTexts english;
  start({{"DCIM/100APPLE/IMG_0001.HEIC", "aa"},
         {"PhotoData/CPLAssets/group7/5E1B.HEIC", "bbb"},
         {"PhotoData/CPLAssets/group7/5E1B.MOV", "cccc"},
         {"PhotoData/CPLAssets/group7/inner/X.JPG", "x"},
         {"PhotoData/PhotoCloudSharingData/p1/a1/100CLOUD/IMG_0100.JPG", "ddddd"},
         {"PhotoData/Thumbnails/T.JPG", "t"}});
  const std::vector<std::string> outside = {"PhotoData/CPLAssets/group7", "PhotoData/CPLAssets/group9",
                                            "PhotoData/PhotoCloudSharingData/p1/a1/100CLOUD"};
  const std::vector<RemoteFile> expected = {{"DCIM/100APPLE/IMG_0001.HEIC", 2},
                                            {"PhotoData/CPLAssets/group7/5E1B.HEIC", 3},
                                            {"PhotoData/CPLAssets/group7/5E1B.MOV", 4},
                                            {"PhotoData/PhotoCloudSharingData/p1/a1/100CLOUD/IMG_0100.JPG", 5}};
  EXPECT_EQ(list_phone_files(afc(), outside), expected);
  EXPECT_TRUE(capture_.logged("   4 photos/videos on device, 0.0 GB total\n")) << capture_.text();

  // The fast mode trusts cached files outside DCIM as it does in DCIM.
  write_file(cache_ / "PhotoData/CPLAssets/group7/5E1B.HEIC", "bbb");
  write_file(cache_ / "PhotoData/CPLAssets/group7/5E1B.MOV", "cccc");
  const auto before = count("afc.GetFileInfo");
  EXPECT_EQ(list_phone_files(afc(), outside, cache_), expected);
  EXPECT_EQ(count("afc.GetFileInfo") - before, 4u);  // DCIM's folder and photo, inner, the shared photo
  EXPECT_TRUE(capture_.logged("   (skipped device queries for 2 already-downloaded files)\n")) << capture_.text();
}

// A long listing shows how far it has got, and the line that follows starts on a line of its own.
TEST_F(PhoneListing, ALongListingCountsAsItGoes) {
  test::EnglishTexts english;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 2100; ++i) files["PhotoData/CPLAssets/group1/" + std::to_string(10000 + i) + ".JPG"] = "";
  start(files);
  for (const auto& [path, bytes] : files) write_file(cache_ / path, bytes);
  test::FakeClock still;  // the counts alone decide; no two seconds pass
  EXPECT_EQ(list_phone_files(afc(), {"PhotoData/CPLAssets/group1"}, cache_).size(), 2100u);
  EXPECT_EQ(logged_since_start(),
            "   Listing photos on the iPhone… (this can take a few minutes)\n"
            "\r   listing… 1000 files, 2 folders\r   listing… 2000 files, 2 folders\n"
            "   (skipped device queries for 2100 already-downloaded files)\n"
            "   2100 photos/videos on device, 0.0 GB total\n");
}

// A phone that answers slowly (a clock that moves on by 0.3 s at every reading): the count of
// files and folders so far comes at least every two seconds, with "scan" progress that carries
// it, and the window shows it.
TEST_F(PhoneListing, ASlowListingCountsAtLeastEveryTwoSeconds) {
  test::EnglishTexts english;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 60; ++i) files["DCIM/" + std::to_string(100 + i / 20) + "APPLE/IMG_" + std::to_string(1000 + i) + ".JPG"] = "x";
  start(files);
  test::FakeClock slow;
  std::vector<double> counted;
  std::vector<std::uint64_t> scanned;
  set_logger([&](const std::string& text, const std::string&) {
    if (text.starts_with("\r   listing… ")) counted.push_back(slow.time());
  });
  set_progress_handler([&](const std::string& phase, std::uint64_t done, std::uint64_t total, std::uint64_t,
                           std::uint64_t, const std::string&) {
    if (phase == "scan" && done > 0) {
      EXPECT_EQ(total, 0u);
      scanned.push_back(done);
    }
  });
  slow.tick = 0.3;
  EXPECT_EQ(list_phone_files(afc()).size(), 60u);
  slow.tick = 0;
  ASSERT_GE(counted.size(), 5u);
  for (std::size_t i = 1; i < counted.size(); ++i) EXPECT_LE(counted[i] - counted[i - 1], PROGRESS_SECONDS + 0.6) << i;
  EXPECT_EQ(scanned.size(), counted.size());
  EXPECT_TRUE(std::ranges::is_sorted(scanned));
}

// A photo deleted while the listing runs: the phone listed it, then no longer finds it (a file)
// or its folder. It is left out and the listing goes on; any other failure still ends it.
TEST_F(PhoneListing, EntryGoneBetweenListingAndLookUpIsSkipped) {
  start({{"DCIM/100APPLE/IMG_0001.HEIC", "aa"},
         {"DCIM/100APPLE/IMG_0002.HEIC", "bbb"},
         {"DCIM/101APPLE/IMG_0100.JPG", "c"},
         {"DCIM/102APPLE/IMG_0200.JPG", "dddd"}});
  devsim().fail(test::SimFileOp::stat, "DCIM/100APPLE/IMG_0001.HEIC", 8);
  devsim().fail(test::SimFileOp::readdir, "DCIM/101APPLE", 8);
  const std::vector<RemoteFile> expected = {{"DCIM/100APPLE/IMG_0002.HEIC", 3}, {"DCIM/102APPLE/IMG_0200.JPG", 4}};
  EXPECT_EQ(list_phone_files(afc()), expected);

  devsim().fail(test::SimFileOp::stat, "DCIM/100APPLE/IMG_0002.HEIC", 10);
  EXPECT_THROW(list_phone_files(afc()), DeviceError);
}

TEST_F(PhoneListing, StopEndsTheWalkBeforeTheNextFolder) {
  start({{"DCIM/100APPLE/IMG_0001.HEIC", "a"}});
  request_cancel();
  EXPECT_THROW(list_phone_files(afc()), Cancelled);
  EXPECT_EQ(count("afc.ReadDir"), 0u);
}

}  // namespace
}  // namespace ae
