/*
 * Checks report_cloud_only with a hand-built AlbumIndex and phone listing, writing into a
 * temporary folder. The tests choose a language, put earlier files in the output folder, make the
 * call, then compare its returned count, the report files on disk and the captured log. The chosen
 * language outlives a test, so the fixture resets it after each one.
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
  // Runs even when a fatal assertion ends the test early, so an English test cannot change the
  // texts a later test sees.
  void TearDown() override { set_language("ja"); }
  test::TempDir dir_;
  // Initialised from dir_, so it must stay declared after it: members are initialised in
  // declaration order.
  fs::path out_ = dir_ / "out";
  test::ChannelCapture capture_;
};

// Items the library knows and the phone's listing lacks, in code-point order, each with its albums
// in the order of the album index (twice when an album lists it twice) and why it is missing: kept
// only in iCloud when the library marks its original so, otherwise simply not on the phone. A path
// that differs from the phone's only in letter case is not on the phone. Only the current
// language's report is written, and never through a link at its name.
TEST_F(CloudOnly, ReportListsEachItemWithItsAlbumsAndWhyItIsMissing) {
  struct Case {
    const char* lang;
    // `other` is the report name that must stay untouched. `log` holds {report} where the path
    // belongs, since the temporary folder is known only at run time.
    std::string report, other, content, log;
  };
  // Code-point order puts IMG_0003.JPG before img_0001.jpg, because 'I' (0x49) sorts before 'i'
  // (0x69). A sort that ignores case would fail here.
  const Case cases[] = {
      {"en", EN_REPORT, JA_REPORT,
       "These photos and videos are in the iPhone's library, but their files are not on the iPhone, so they could "
       "not be fetched.\n"
       "Those marked \"only in iCloud\" exist only in iCloud (optimized storage).\n"
       "On the iPhone set Settings → Photos → \"Download and Keep Originals\", wait on Wi-Fi, then run again.\n"
       "Those marked \"not on the iPhone\" are named by the library, but their files are missing from the iPhone; "
       "\"Download and Keep Originals\" does not bring them back.\n\n"
       "DCIM/100APPLE/IMG_0002.JPG\tTrips/Kyoto / Family\tonly in iCloud\n"
       "DCIM/100APPLE/IMG_0003.JPG\t(no album)\tnot on the iPhone\n"
       "DCIM/100APPLE/img_0001.jpg\tFamily / Family\tnot on the iPhone\n"
       "DCIM/101APPLE/写真.JPG\tTrips/Kyoto\tonly in iCloud\n",
       "   ☁ Cloud-only photos: 2 → list: {report}\n"
       "     (Not on the device, so not fetched this time. Set Settings → Photos → \"Download and Keep Originals\", "
       "then run again.)\n"
       "   ⚠ In the library but not on the iPhone: 2 photos/videos → list: {report}\n"
       "     (\"Download and Keep Originals\" does not bring these back; if the Photos app on the iPhone shows them, "
       "run again later.)\n"},
      {"ja", JA_REPORT, EN_REPORT,
       "以下の写真・ビデオは iPhone の写真ライブラリにありますが、本体にファイルが無いため取得できませんでした。\n"
       "「iCloudのみ」の行は『ストレージを最適化』で iCloud にだけあります。\n"
       "iPhone の 設定 → 写真 → 「オリジナルをダウンロード」にして、Wi-Fi で時間を置いてから再実行してください。\n"
       "本体の空き容量が足りない場合は、一部のアルバムだけ先に本体へ戻す運用も可能です。\n"
       "「本体に無い」の行は、ライブラリが名前を挙げているファイルが本体にありません。「オリジナルをダウンロード」では戻りません。\n\n"
       "DCIM/100APPLE/IMG_0002.JPG\tTrips/Kyoto / Family\tiCloudのみ\n"
       "DCIM/100APPLE/IMG_0003.JPG\t(アルバム未所属)\t本体に無い\n"
       "DCIM/100APPLE/img_0001.jpg\tFamily / Family\t本体に無い\n"
       "DCIM/101APPLE/写真.JPG\tTrips/Kyoto\tiCloudのみ\n",
       "   ☁ iCloudにしか無い写真: 2 個 → 一覧: {report}\n"
       "     （本体に無いので今回は取得できません。設定→写真→「オリジナルをダウンロード」後に再実行で取れます）\n"
       "   ⚠ ライブラリにあるのに本体にファイルが無い写真・ビデオ: 2 個 → 一覧: {report}\n"
       "     （「オリジナルをダウンロード」では戻りません。iPhone の写真アプリに表示されるなら、後でもう一度実行してください）\n"},
  };
  AlbumIndex index;
  // Added before Family on purpose: the expected "Trips/Kyoto / Family" shows that album names are
  // not sorted alphabetically.
  index.albums["Trips/Kyoto"] = {"DCIM/101APPLE/写真.JPG", "DCIM/100APPLE/IMG_0002.JPG"};
  index.albums["Family"] = {"DCIM/100APPLE/IMG_0002.JPG", "DCIM/100APPLE/img_0001.jpg", "DCIM/100APPLE/IMG_0004.JPG",
                            "DCIM/100APPLE/img_0001.jpg"};
  // Five known items, of which only IMG_0004.JPG is in the listing under its exact name. That
  // leaves four: two marked below as not local and two simply missing.
  index.all_files = {"DCIM/100APPLE/img_0001.jpg", "DCIM/100APPLE/IMG_0002.JPG", "DCIM/100APPLE/IMG_0003.JPG",
                     "DCIM/100APPLE/IMG_0004.JPG", "DCIM/101APPLE/写真.JPG"};
  // Each marked path must also be in all_files, since the result of find is dereferenced
  // unchecked.
  for (const char* marked : {"DCIM/100APPLE/IMG_0002.JPG", "DCIM/101APPLE/写真.JPG"})
    index.not_local.insert(*index.all_files.find(marked));
  const std::vector<RemoteFile> listing = {{"DCIM/100APPLE/IMG_0001.JPG", 5}, {"DCIM/100APPLE/IMG_0004.JPG", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // The first round leaves a file at the Japanese name, where the second must create its link;
    // create_symlink throws if the name is taken.
    fs::remove_all(out_);
    test::ChannelCapture capture;
    set_language(c.lang);
    write_file(out_ / c.other, "the other language's report");
    write_file(dir_ / "outside.txt", "not to be overwritten");
    fs::create_symlink(dir_ / "outside.txt", out_ / platform::from_utf8(c.report));

    EXPECT_EQ(report_cloud_only(out_, index, listing), 4u);
    const fs::path report = out_ / platform::from_utf8(c.report);
    // The link itself must be replaced by a regular file; the check on outside.txt below shows
    // that its target was not written.
    EXPECT_FALSE(fs::is_symlink(report));
    EXPECT_EQ(read_file(report), c.content);
    EXPECT_EQ(read_file(dir_ / "outside.txt"), "not to be overwritten");
    EXPECT_EQ(read_file(out_ / c.other), "the other language's report");
    std::string log = c.log;
    // Replaces each 8-character {report}; the expected log names the path twice, once per kind of
    // missing item.
    for (std::size_t at; (at = log.find("{report}")) != std::string::npos;) log.replace(at, 8, platform::utf8(report));
    EXPECT_EQ(capture.text(), log);
  }
}

// Only the kind of item that is there gets its advice: without a file the library marks as kept
// in iCloud, nothing tells the user to download the originals.
TEST_F(CloudOnly, AdviceOnlyWhereItHelps) {
  set_language("en");
  fs::create_directories(out_);
  AlbumIndex index;
  // Neither path is put in not_local, so the one missing from the listing counts as not on the
  // iPhone, though it lies outside DCIM.
  index.all_files = {"DCIM/100APPLE/IMG_0001.JPG", "PhotoData/CPLAssets/group7/5E1B.HEIC"};
  EXPECT_EQ(report_cloud_only(out_, index, {{"DCIM/100APPLE/IMG_0001.JPG", 5}}), 1u);
  EXPECT_FALSE(capture_.logged("Cloud-only photos")) << capture_.text();
  // The longer phrase is needed because the other advice also names "Download and Keep Originals",
  // to say it does not help.
  EXPECT_FALSE(capture_.logged("Download and Keep Originals\", then run again")) << capture_.text();
  EXPECT_TRUE(capture_.logged("   ⚠ In the library but not on the iPhone: 1 photos/videos → list: ")) << capture_.text();
  const std::string report = read_file(out_ / EN_REPORT);
  // Searches the whole report, so the introduction must drop its iCloud explanation too, not just
  // the rows.
  EXPECT_EQ(report.find("only in iCloud"), std::string::npos) << report;
  EXPECT_NE(report.find("PhotoData/CPLAssets/group7/5E1B.HEIC\t(no album)\tnot on the iPhone\n"), std::string::npos);
}

TEST_F(CloudOnly, NothingCloudOnlyRemovesBothReports) {
  set_language("en");
  write_file(out_ / JA_REPORT, "old");
  write_file(out_ / EN_REPORT, "old");
  AlbumIndex index;
  index.all_files = {"DCIM/100APPLE/IMG_0001.JPG"};
  // X.JPG is on the phone but unknown to the library. It adds nothing to the count, as only
  // library items missing from the listing matter.
  EXPECT_EQ(report_cloud_only(out_, index, {{"DCIM/100APPLE/IMG_0001.JPG", 5}, {"DCIM/100APPLE/X.JPG", 1}}), 0u);
  EXPECT_FALSE(fs::exists(out_ / JA_REPORT));
  EXPECT_FALSE(fs::exists(out_ / EN_REPORT));
  EXPECT_EQ(capture_.text(), "   ☁ Cloud-only photos: none (everything is on the device)\n");
}

}  // namespace
}  // namespace ae
