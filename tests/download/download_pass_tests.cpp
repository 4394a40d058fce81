#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/device/chunk_copy.h"
#include "engine/download/download.h"
#include "engine/download/download_pass.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/platform/paths.h"
#include "tests/download/local_faults.h"
#include "tests/download/phone_fixture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::pattern_bytes;
using test::read_file;
using test::write_file;

constexpr std::uint64_t MIB = 1048576;
// The middle one, the large one that resumes, where iCloud Photos keeps photos outside DCIM.
const std::string A = "DCIM/100APPLE/IMG_A.JPG", B = "PhotoData/CPLAssets/group7/IMG_B.MOV",
                  C = "DCIM/100APPLE/IMG_C.JPG";

class DownloadPass : public test::PhoneTest {
 protected:
  // Three files; the middle one large enough to resume.
  void start_three(std::uint64_t b_size = 10000) {
    a_ = pattern_bytes(1000, 1);
    b_ = pattern_bytes(b_size, 2);
    c_ = pattern_bytes(500, 3);
    start({{A, a_}, {B, b_}, {C, c_}});
    files_ = {{A, a_.size()}, {B, b_.size()}, {C, c_.size()}};
  }
  bool cached(const std::string& remote, const std::string& bytes) {
    return fs::exists(cache_ / remote) && read_file(cache_ / remote) == bytes;
  }
  std::string a_, b_, c_;
  std::vector<RemoteFile> files_;
};

// A file the phone cannot deliver whole fails three times, is listed in the report in the current
// language, and the pass goes on. The next run fetches it and removes the report in both languages.
TEST_F(DownloadPass, FailedFileIsReportedAndFetchedByTheNextRun) {
  test::EnglishTexts english;
  start_three();
  devsim().short_file(B, 6000);
  write_file(out_ / "_取得失敗一覧.txt", "an earlier Japanese run's report");
  test::FakeClock clock;

  EXPECT_EQ(pull(files_), 1u);
  EXPECT_TRUE(cached(A, a_));
  EXPECT_TRUE(cached(C, c_));
  EXPECT_FALSE(fs::exists(cache_ / B));
  EXPECT_EQ(count("afc.FileRefOpen"), 5u);
  EXPECT_EQ(clock.slept(), 2.0);
  const fs::path report = out_ / "_failed_downloads.txt";
  EXPECT_EQ(read_file(report),
            "Files that could not be downloaded. Run the backup again to retry them.\n\n"
            "PhotoData/CPLAssets/group7/IMG_B.MOV\tsize mismatch\n");
  EXPECT_EQ(logged_since_start(),
            "   ⚠ retry 1/3: IMG_B.MOV (size mismatch)\n"
            "   ⚠ retry 2/3: IMG_B.MOV (size mismatch)\n"
            "   ✗ could not fetch (will retry next run): PhotoData/CPLAssets/group7/IMG_B.MOV — size mismatch\n"
            "\r   3/3  0.0/0.0 GB  elapsed 0 min\n"
            "   2 new downloads (already-fetched files skipped)\n"
            "   ⚠ 1 files could not be fetched → list: " +
                platform::utf8(report) + " (retried on next run)\n");
  EXPECT_TRUE(fs::exists(out_ / "_取得失敗一覧.txt"));

  devsim().clear_faults();
  EXPECT_EQ(pull(files_), 0u);
  EXPECT_TRUE(cached(B, b_));
  EXPECT_EQ(count("afc.FileRefOpen"), 6u);
  EXPECT_TRUE(capture_.text().ends_with("   1 new downloads (already-fetched files skipped)\n"));
  EXPECT_FALSE(fs::exists(report));
  EXPECT_FALSE(fs::exists(out_ / "_取得失敗一覧.txt"));
}

// The second thread that puts each file in place tries its rename once; a lock on the target's
// name (a scanner holding an outdated copy, here the immutable flag) is then waited out on the
// pass's own thread, with the one waiting line, and the pass goes on. A lock that stays ends the
// run with LocalIOError, the bytes kept in the partial file.
TEST_F(DownloadPass, ALockedTargetIsWaitedOutAfterTheSecondThreadsRename) {
  test::EnglishTexts english;
  start_three();
  for (const int released_after_sleeps : {2, 0}) {
    SCOPED_TRACE(released_after_sleeps);
    fs::remove_all(cache_);
    write_file(cache_ / A, "an outdated copy");
    test::ImmutableFlag lock(cache_ / A);
    if (!lock.set()) GTEST_SKIP() << "the temporary folder's file system has no immutable flag (" << lock.error() << ")";
    test::ChannelCapture capture;
    test::FakeClock clock;
    int sleeps = 0;
    clock.on_sleep = [&](double) {
      if (++sleeps == released_after_sleeps) lock.clear();
    };
    if (released_after_sleeps) {
      EXPECT_EQ(pull(files_), 0u);
      EXPECT_TRUE(cached(A, a_) && cached(B, b_) && cached(C, c_));
      EXPECT_EQ(clock.slept(), 1.5);
    } else {
      EXPECT_THROW(pull(files_), LocalIOError);
      EXPECT_EQ(read_file(cache_ / (A + ".part")), a_);
    }
    EXPECT_TRUE(capture.logged("   ⏳ destination busy, retrying: IMG_A.JPG\n")) << capture.text();
    EXPECT_FALSE(capture.logged("✗")) << capture.text();
  }
}

TEST_F(DownloadPass, ProgressAfterEveryFileAndACounterLineEveryFifty) {
  std::map<std::string, std::string> phone;
  std::vector<RemoteFile> files;
  for (int i = 1; i <= 120; ++i) {
    const std::string path = "DCIM/100APPLE/IMG_" + std::to_string(1000 + i) + ".JPG";
    phone[path] = std::string(static_cast<std::size_t>(i), 'x');
    files.push_back({path, static_cast<std::uint64_t>(i)});
  }
  start(phone);
  EXPECT_EQ(pull(files), 0u);
  ASSERT_EQ(capture_.progress().size(), 120u);
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < 120; ++i) {
    const auto& p = capture_.progress()[i];
    bytes += i + 1;
    EXPECT_EQ(p.phase, "download");
    EXPECT_EQ(p.done, i + 1);
    EXPECT_EQ(p.total, 120u);
    EXPECT_EQ(p.done_bytes, bytes);
    EXPECT_EQ(p.total_bytes, 7260u);
    EXPECT_EQ(p.name, "IMG_" + std::to_string(1001 + i) + ".JPG");
  }
  EXPECT_EQ(logged_since_start(),
            "\r   50/120  0.0/0.0 GB  経過 0分"
            "\r   100/120  0.0/0.0 GB  経過 0分"
            "\r   120/120  0.0/0.0 GB  経過 0分\n"
            "   新規ダウンロード 120 件（残りは取得済みをスキップ）\n");
  for (const auto& f : files) EXPECT_EQ(fs::file_size(cache_ / f.path), f.size) << f.path;
}

// Over a complete cache no phone file is opened. A path that would climb out of the cache is
// listed as invalid, gets no progress and no counter line, and nothing is written for it.
TEST_F(DownloadPass, CompleteCacheAndAnInvalidLastPath) {
  test::EnglishTexts english;
  start({});
  std::vector<RemoteFile> files;
  for (int i = 1; i <= 120; ++i) {
    const std::string path = "DCIM/100APPLE/IMG_" + std::to_string(1000 + i) + ".MOV";
    write_file(cache_ / path, "");
    fs::resize_file(cache_ / path, 100 * MIB);  // sparse
    files.push_back({path, 100 * MIB});
  }
  files.push_back({"DCIM/../escape.JPG", 7});
  EXPECT_EQ(pull(files), 1u);
  EXPECT_EQ(count("afc.FileRefOpen"), 0u);
  EXPECT_FALSE(fs::exists(out_ / "escape.JPG"));
  EXPECT_EQ(capture_.progress().size(), 120u);
  EXPECT_EQ(capture_.progress().back().total, 121u);
  EXPECT_EQ(capture_.progress().back().total_bytes, 12000 * MIB + 7);
  const fs::path report = out_ / "_failed_downloads.txt";
  EXPECT_EQ(logged_since_start(),
            "\r   50/121  4.9/11.7 GB  elapsed 0 min"
            "\r   100/121  9.8/11.7 GB  elapsed 0 min"
            "   ✗ invalid path, skipped: DCIM/../escape.JPG\n"
            "\n"
            "   0 new downloads (already-fetched files skipped)\n"
            "   ⚠ 1 files could not be fetched → list: " +
                platform::utf8(report) + " (retried on next run)\n");
  EXPECT_EQ(read_file(report),
            "Files that could not be downloaded. Run the backup again to retry them.\n\n"
            "DCIM/../escape.JPG\tinvalid path, skipped\n");
}

// The phone goes away inside the payload of a read of the large file. The library reports that
// read as complete with garbage in its tail; the pass waits for the phone and resumes the same
// file from the last chunk the phone confirmed, ending with the phone's exact bytes and no failure.
TEST_F(DownloadPass, DeviceLostInsideAReadIsWaitedOutAndTheFileResumed) {
  test::EnglishTexts english;
  struct Case {
    const char* name;
    bool unplug;  // else the connection is cut and the phone stays attached
  };
  for (const Case c : {Case{"cut", false}, Case{"unplug", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cache_);
    fs::remove_all(phone_);
    test::ChannelCapture capture;
    start_three(RESUME_MIN + 6 * MIB + 77);
    const std::uint64_t cut_at = a_.size() + 6 * MIB + 4321;  // inside the second chunk of B
    if (c.unplug)
      devsim().unplug_after_bytes(cut_at);
    else
      devsim().cut_after_bytes(cut_at);
    test::FakeClock clock;
    clock.on_sleep = [&](double) {
      if (!devsim().attached()) devsim().replug();
    };

    EXPECT_EQ(pull(files_), 0u);
    EXPECT_TRUE(cached(A, a_));
    EXPECT_TRUE(cached(B, b_));
    EXPECT_TRUE(cached(C, c_));
    EXPECT_FALSE(fs::exists(out_ / "_failed_downloads.txt"));
    // Resumed from the end of the first chunk, the last one the phone confirmed.
    EXPECT_EQ(count("afc.FileRefSeek"), 1u);
    EXPECT_EQ(count("afc.read_payload_bytes"), cut_at + (b_.size() - CHUNK) + c_.size());
    ASSERT_EQ(capture.events().size(), 2u);
    EXPECT_EQ(capture.events()[0].first, "disconnected");
    EXPECT_EQ(capture.events()[1].first, "reconnected");
    EXPECT_TRUE(capture.logged("   ⚠ retry 1/3: IMG_B.MOV (")) << capture.text();
    EXPECT_TRUE(capture.logged("   🔌 Reconnected. Resuming\n"));
    EXPECT_FALSE(capture.logged("✗"));
    session_._close_device();
  }
}

// A file whose read breaks the connection every time: after three reconnections for it, it is
// recorded as failed and the pass goes on instead of trying it forever.
TEST_F(DownloadPass, FileThatBreaksTheConnectionEveryTimeIsGivenUp) {
  test::EnglishTexts english;
  a_ = pattern_bytes(1000, 1);
  b_ = pattern_bytes(10000, 2);
  start({{A, a_}, {B, b_}});
  const auto disconnections = [&] {
    return std::count_if(capture_.events().begin(), capture_.events().end(),
                         [](const auto& e) { return e.first == "disconnected"; });
  };
  devsim().cut_after_bytes(a_.size() + 1000);
  test::FakeClock clock;
  clock.on_sleep = [&](double) {
    devsim().cut_after_bytes(1000);          // B's next read breaks again
    if (disconnections() > 6) request_cancel();  // never endless, also before the mend
  };

  EXPECT_EQ(pull({{A, a_.size()}, {B, b_.size()}}), 1u);
  EXPECT_TRUE(cached(A, a_));
  EXPECT_FALSE(fs::exists(cache_ / B));
  EXPECT_EQ(disconnections(), 3);
  EXPECT_EQ(std::count_if(capture_.events().begin(), capture_.events().end(),
                          [](const auto& e) { return e.first == "reconnected"; }),
            3);
  const std::string report = read_file(out_ / "_failed_downloads.txt");
  EXPECT_TRUE(report.find("\nPhotoData/CPLAssets/group7/IMG_B.MOV\t") != std::string::npos) << report;
  EXPECT_TRUE(capture_.logged("   ✗ could not fetch (will retry next run): PhotoData/CPLAssets/group7/IMG_B.MOV — ")) << capture_.text();
  session_._close_device();
}

TEST_F(DownloadPass, LostPhoneWithoutReconnectionEndsThePass) {
  test::EnglishTexts english;
  start_three();
  write_file(out_ / "_failed_downloads.txt", "an earlier run's report");
  devsim().unplug();
  test::FakeClock clock;
  try {
    download_pass(afc(), cache_, files_, out_);
    FAIL() << "expected ConnectionLost";
  } catch (const ConnectionLost& e) {
    // The text of the failure that the download gave up on.
    EXPECT_TRUE(capture_.logged("   ⚠ retry 2/3: IMG_A.JPG (" + std::string(e.what()) + ")\n")) << capture_.text();
  }
  EXPECT_EQ(read_file(out_ / "_failed_downloads.txt"), "an earlier run's report");
}

// The destination drive: the cache lies on "E", a link that stands for the drive letter and
// dangles while the drive's folder is renamed away.
class Destination : public DownloadPass {
 protected:
  void SetUp() override {
    fs::create_directories(drive_);
    fs::create_directory_symlink(drive_, dir_ / "E");
    cache_ = dir_ / "E" / "_cache_DCIM";
  }
  void unplug_drive() { fs::rename(drive_, dir_ / "drive.away"); }
  void replug_drive() { fs::rename(dir_ / "drive.away", drive_); }
  fs::path drive_ = dir_ / "drive";
};

const std::string LOST_EN =
    "      The drive may have gone to sleep or been disconnected. Reconnect it (waiting up to 30 min; you can also Stop)\n";

TEST_F(Destination, DriveGoneInTheMiddleOfThePassIsWaitedFor) {
  test::EnglishTexts english;
  start_three();
  set_progress_handler([&](const std::string&, std::uint64_t done, std::uint64_t, std::uint64_t, std::uint64_t,
                           const std::string&) {
    if (done == 1) unplug_drive();
  });
  test::FakeClock clock;
  int sleeps_while_lost = 0;
  clock.on_sleep = [&](double) {
    if (!capture_.events().empty() && ++sleeps_while_lost == 15) replug_drive();  // after 7.5 s
  };

  EXPECT_EQ(pull(files_), 0u);
  EXPECT_TRUE(cached(A, a_));
  EXPECT_TRUE(cached(B, b_));
  EXPECT_TRUE(cached(C, c_));
  const std::string shown = platform::utf8(cache_);
  EXPECT_EQ(logged_since_start(),
            "\n   💾 The destination is no longer available: " + shown + "\n" + LOST_EN +
                "\r   … waiting for the destination 0m05s"
                "\n   💾 The destination is back. Resuming\n"
                "\r   3/3  0.0/0.0 GB  elapsed 0 min\n"
                "   3 new downloads (already-fetched files skipped)\n");
  ASSERT_EQ(capture_.events().size(), 2u);
  EXPECT_EQ(capture_.events()[0],
            std::make_pair(std::string("dest_lost"),
                           "The destination is no longer available.\n" + shown +
                               "\n\nReconnect the drive; the backup resumes automatically.\n"
                               "(Waiting up to 30 minutes. Press ■ Stop to give up.)"));
  EXPECT_EQ(capture_.events()[1], std::make_pair(std::string("dest_back"), std::string("The destination is back. Resuming.")));
}

// The drive goes away while a file is being written: the finished partial file cannot be renamed
// into place. That is waited out like a drive lost between files, and the file is put in place.
TEST_F(Destination, DriveGoneInTheMiddleOfAFileIsWaitedFor) {
  test::EnglishTexts english;
  start_three(RESUME_MIN + 3 * MIB);
  devsim().stall_payload_after(a_.size() + 2 * MIB);
  std::jthread unplugger([&] {
    test::wait_until([&] { return devsim().counter("stalled") >= 1; });
    unplug_drive();
    devsim().release_stalls();
  });
  test::FakeClock clock;
  clock.on_sleep = [&](double) {
    if (!capture_.events().empty() && fs::exists(dir_ / "drive.away")) replug_drive();
  };

  EXPECT_EQ(pull(files_), 0u);
  EXPECT_TRUE(cached(A, a_));
  EXPECT_TRUE(cached(B, b_));
  EXPECT_TRUE(cached(C, c_));
  EXPECT_FALSE(capture_.logged("✗"));
  ASSERT_EQ(capture_.events().size(), 2u);
  EXPECT_EQ(capture_.events()[0].first, "dest_lost");
  EXPECT_EQ(capture_.events()[1].first, "dest_back");
}

TEST_F(Destination, DriveThatStaysAwayEndsTheRunAfterThirtyMinutes) {
  start_three();
  write_file(out_ / "_取得失敗一覧.txt", "an earlier run's report");
  unplug_drive();
  test::FakeClock clock;
  const double started = clock.now();
  try {
    pull(files_);
    FAIL() << "expected LocalIOError";
  } catch (const LocalIOError& e) {
    EXPECT_FALSE(e.errnum().has_value());
    EXPECT_EQ(std::string(e.what()),
              "保存先が戻りませんでした: " + platform::utf8(cache_) +
                  "\n   外付けドライブの接続と、電源設定（ハードディスクの電源を切る）を確認してください。"
                  "\n   取得済みのファイルは残っています。もう一度実行すれば続きから再開します。");
  }
  EXPECT_GE(clock.now() - started, 1800);
  EXPECT_LT(clock.now() - started, 1806);
  EXPECT_TRUE(capture_.logged("\r   … 保存先の復帰を待っています 29分55秒"));
  EXPECT_EQ(count("afc.FileRefOpen"), 0u);
  EXPECT_EQ(read_file(out_ / "_取得失敗一覧.txt"), "an earlier run's report");
}

// Stop pressed while the pass waits for the drive or for the phone ends it within half a second.
TEST_F(Destination, StopDuringEitherWait) {
  struct Case {
    const char* name;
    bool drive_gone;
  };
  for (const Case c : {Case{"destination", true}, Case{"device", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(phone_);
    test::ChannelCapture capture;
    start_three();
    if (c.drive_gone)
      unplug_drive();
    else
      devsim().unplug();
    test::FakeClock clock;
    int sleeps_while_waiting = 0;
    double stop_at = 0;
    clock.on_sleep = [&](double now) {
      if (!capture.events().empty() && ++sleeps_while_waiting == 7) {
        request_cancel();
        stop_at = now;
      }
    };
    EXPECT_THROW(pull(files_), Cancelled);
    ASSERT_GT(stop_at, 0);
    EXPECT_LE(clock.now() - stop_at, 0.5);
    ASSERT_FALSE(capture.events().empty());
    EXPECT_EQ(capture.events()[0].first, c.drive_gone ? "dest_lost" : "disconnected");
    clear_cancel();
    if (c.drive_gone) replug_drive();
    session_._close_device();
  }
}

}  // namespace
}  // namespace ae
