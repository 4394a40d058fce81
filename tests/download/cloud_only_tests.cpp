/*
 * Checks the report of photos that the library knows but the phone does not hold. The tests call
 * report_cloud_only on a temporary output folder with hand-made albums, library paths and phone
 * listing, then compare the returned count, the report files and the captured log text. The
 * language is global state: each test sets it before the call, and the fixture puts it back to
 * Japanese afterwards.
 */
#include <gtest/gtest.h>

#include "engine/download/cloud_only.h"
#include "engine/frame/language.h"
#include "engine/platform/paths.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

const std::string JA_REPORT = "_iCloudにしか無い写真.txt", EN_REPORT = "_cloud_only_photos.txt";

class CloudOnly : public ::testing::Test {
 protected:
  void TearDown() override { set_language("ja"); }
  test::TempDir dir_;
  fs::path out_ = dir_ / "out";
  test::ChannelCapture capture_;
};

// Items the library knows and the phone's listing lacks, in code-point order, each with its albums
// in the order of the album index (twice when an album lists it twice). A path that differs from
// the phone's only in letter case is not on the phone. Only the current language's report is
// written, and never through a link at its name.
TEST_F(CloudOnly, ReportListsEachItemWithItsAlbums) {
  // other names the report of the language not in use, which must stay untouched. In log, {report}
  // stands for the path, known only at run time.
  struct Case {
    const char* lang;
    std::string report, other, content, log;
  };
  const Case cases[] = {
      {"en", EN_REPORT, JA_REPORT,
       "These photos exist only in iCloud (optimized storage) and could not be fetched yet.\n"
       "On the iPhone set Settings → Photos → \"Download and Keep Originals\", wait on Wi-Fi, then run again.\n\n"
       "DCIM/100APPLE/IMG_0002.JPG\tTrips/Kyoto / Family\n"
       "DCIM/100APPLE/IMG_0003.JPG\t(no album)\n"
       "DCIM/100APPLE/img_0001.jpg\tFamily / Family\n"
       "DCIM/101APPLE/写真.JPG\tTrips/Kyoto\n",
       "   ☁ Cloud-only photos: 4 → list: {report}\n"
       "     (Not on the device, so not fetched this time. Set Settings → Photos → \"Download and Keep Originals\", "
       "then run again.)\n"},
      {"ja", JA_REPORT, EN_REPORT,
       "以下の写真は iPhone 本体に実体が無く（iCloudに最適化済み）、このツールではまだ取得できていません。\n"
       "iPhone の 設定 → 写真 → 「オリジナルをダウンロード」にして、Wi-Fi で時間を置いてから再実行してください。\n"
       "本体の空き容量が足りない場合は、一部のアルバムだけ先に本体へ戻す運用も可能です。\n\n"
       "DCIM/100APPLE/IMG_0002.JPG\tTrips/Kyoto / Family\n"
       "DCIM/100APPLE/IMG_0003.JPG\t(アルバム未所属)\n"
       "DCIM/100APPLE/img_0001.jpg\tFamily / Family\n"
       "DCIM/101APPLE/写真.JPG\tTrips/Kyoto\n",
       "   ☁ iCloudにしか無い写真: 4 個 → 一覧: {report}\n"
       "     （本体に無いので今回は取得できません。設定→写真→「オリジナルをダウンロード」後に再実行で取れます）\n"},
  };
  // Trips/Kyoto is inserted first, so IMG_0002.JPG, which is in both albums, must read
  // "Trips/Kyoto / Family" although Family sorts first.
  OrderedMap<std::string, std::vector<std::string>> albums;
  albums["Trips/Kyoto"] = {"DCIM/101APPLE/写真.JPG", "DCIM/100APPLE/IMG_0002.JPG"};
  albums["Family"] = {"DCIM/100APPLE/IMG_0002.JPG", "DCIM/100APPLE/img_0001.jpg", "DCIM/100APPLE/IMG_0004.JPG",
                      "DCIM/100APPLE/img_0001.jpg"};
  const std::set<std::string> all_files = {"DCIM/100APPLE/img_0001.jpg", "DCIM/100APPLE/IMG_0002.JPG",
                                           "DCIM/100APPLE/IMG_0003.JPG", "DCIM/100APPLE/IMG_0004.JPG",
                                           "DCIM/101APPLE/写真.JPG"};
  const std::vector<RemoteFile> listing = {{"DCIM/100APPLE/IMG_0001.JPG", 5}, {"DCIM/100APPLE/IMG_0004.JPG", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // Clears what the previous case left, so that each language starts with its own link and its
    // own pair of files.
    fs::remove_all(out_);
    test::ChannelCapture capture;
    set_language(c.lang);
    write_file(out_ / c.other, "the other language's report");
    write_file(dir_ / "outside.txt", "not to be overwritten");
    // The link stands at the very name the report will take; writing through it would change
    // outside.txt.
    fs::create_symlink(dir_ / "outside.txt", out_ / platform::from_utf8(c.report));

    EXPECT_EQ(report_cloud_only(out_, albums, all_files, listing), 4u);
    const fs::path report = out_ / platform::from_utf8(c.report);
    // The link itself must have given way to a regular file, while the file it pointed to keeps
    // its text.
    EXPECT_FALSE(fs::is_symlink(report));
    EXPECT_EQ(read_file(report), c.content);
    EXPECT_EQ(read_file(dir_ / "outside.txt"), "not to be overwritten");
    EXPECT_EQ(read_file(out_ / c.other), "the other language's report");
    std::string log = c.log;
    // Puts the full path in place of the 8 characters of {report}.
    log.replace(log.find("{report}"), 8, platform::utf8(report));
    EXPECT_EQ(capture.text(), log);
  }
}

// With nothing to list, reports from earlier runs would be out of date, so both go, including the
// Japanese one while the language is English.
TEST_F(CloudOnly, NothingCloudOnlyRemovesBothReports) {
  set_language("en");
  write_file(out_ / JA_REPORT, "old");
  write_file(out_ / EN_REPORT, "old");
  const std::set<std::string> all_files = {"DCIM/100APPLE/IMG_0001.JPG"};
  // X.JPG is on the phone but unknown to the library; such a file does not count, so the result is
  // 0.
  EXPECT_EQ(report_cloud_only(out_, {}, all_files, {{"DCIM/100APPLE/IMG_0001.JPG", 5}, {"DCIM/100APPLE/X.JPG", 1}}), 0u);
  EXPECT_FALSE(fs::exists(out_ / JA_REPORT));
  EXPECT_FALSE(fs::exists(out_ / EN_REPORT));
  EXPECT_EQ(capture_.text(), "   ☁ Cloud-only photos: none (everything is on the device)\n");
}

}  // namespace
}  // namespace ae
