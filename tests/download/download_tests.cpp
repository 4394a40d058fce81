#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "engine/device/chunk_copy.h"
#include "engine/download/download.h"
#include "engine/frame/cancel.h"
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

class Download : public test::PhoneTest {
 protected:
  fs::path local(const std::string& remote) { return cache_ / remote; }
  static fs::path with(const fs::path& p, const char* suffix) { return fs::path(p) += suffix; }
};

// A stop in the middle of a large file keeps what the phone confirmed; the next call appends the
// rest after one seek, reading only the bytes that were missing.
TEST_F(Download, ResumesALargeFileAfterAStop) {
  const std::string remote = "DCIM/100APPLE/IMG_0001.MOV";
  const std::string bytes = pattern_bytes(40 * MIB + 123, 21);
  start({{remote, bytes}});
  const fs::path target = local(remote), part = with(target, ".part");
  devsim().throttle(40 * MIB);
  std::thread stopper([&] {
    test::wait_until([&] { return count("afc.read_payload_bytes") >= 12 * MIB; });
    request_cancel();
  });
  EXPECT_THROW(download(afc(), remote, target, bytes.size()), Cancelled);
  stopper.join();

  ASSERT_TRUE(fs::exists(part));
  const std::string kept = read_file(part);
  EXPECT_GE(kept.size(), 4 * MIB);
  EXPECT_LT(kept.size(), bytes.size());
  EXPECT_EQ(kept, bytes.substr(0, kept.size()));
  EXPECT_EQ(read_file(with(part, ".size")), std::to_string(bytes.size()));
  EXPECT_FALSE(fs::exists(target));

  clear_cancel();
  devsim().throttle(0);
  const auto read_before = count("afc.read_payload_bytes"), seeks_before = count("afc.FileRefSeek");
  EXPECT_TRUE(download(afc(), remote, target, bytes.size()));
  EXPECT_EQ(count("afc.read_payload_bytes") - read_before, bytes.size() - kept.size());
  EXPECT_EQ(count("afc.FileRefSeek") - seeks_before, 1u);
  EXPECT_TRUE(read_file(target) == bytes);
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(with(part, ".size")));
  EXPECT_FALSE(download(afc(), remote, target, bytes.size()));
}

// A partial file that already holds the whole file: a large one is moved into place without
// reading; a small one never resumes and is read again from the start.
TEST_F(Download, CompletePartialFile) {
  struct Case {
    const char* name;
    std::uint64_t size;
    std::uint64_t expected_read;
  };
  const Case cases[] = {{"resumable", RESUME_MIN + 5, 0}, {"small", RESUME_MIN - 1, RESUME_MIN - 1}};
  start({});
  std::uint32_t seed = 30;
  for (const Case& c : cases) {
    const std::string remote = std::string("DCIM/100APPLE/") + c.name + ".MOV";
    const std::string bytes = pattern_bytes(c.size, ++seed);
    write_file(phone_ / remote, bytes);
    const fs::path target = local(remote), part = with(target, ".part");
    write_file(part, bytes);
    write_file(with(part, ".size"), std::to_string(c.size));
    const auto read_before = count("afc.read_payload_bytes");
    EXPECT_TRUE(download(afc(), remote, target, c.size)) << c.name;
    EXPECT_EQ(count("afc.read_payload_bytes") - read_before, c.expected_read) << c.name;
    EXPECT_TRUE(read_file(target) == bytes) << c.name;
    EXPECT_FALSE(fs::exists(part)) << c.name;
  }
}

// A power cut keeps a partial file's length but reads zeros where its last writes had not reached
// the disk: the transfer resumes after the last page that holds data (all over when none does),
// never after the zeros, and the file ends whole.
TEST_F(Download, APartialFileWhoseTailAPowerCutLostResumesBeforeIt) {
  struct Case {
    const char* name;
    std::uint64_t kept;  // bytes of the phone's file still in the partial file
    std::uint64_t lost;  // zeros after them
  };
  const Case cases[] = {{"a lost tail", 12 * MIB, 2 * MIB + 4096}, {"nothing kept", 0, 9 * MIB}, {"nothing lost", 9 * MIB, 0}};
  start({});
  const std::uint64_t size = RESUME_MIN + MIB;
  std::uint32_t seed = 70;
  for (const Case& c : cases) {
    const std::string remote = std::string("DCIM/100APPLE/") + c.name + ".MOV";
    const std::string bytes = pattern_bytes(size, ++seed);
    write_file(phone_ / remote, bytes);
    const fs::path target = local(remote), part = with(target, ".part");
    write_file(part, bytes.substr(0, c.kept) + std::string(c.lost, '\0'));
    write_file(with(part, ".size"), std::to_string(size));
    const auto read_before = count("afc.read_payload_bytes");
    EXPECT_TRUE(download(afc(), remote, target, size)) << c.name;
    EXPECT_EQ(count("afc.read_payload_bytes") - read_before, size - c.kept) << c.name;
    EXPECT_TRUE(read_file(target) == bytes) << c.name;
  }
}

// The phone's file grew after it was listed: the bytes past the listed end fail the attempt
// instead of leaving a copy cut short; the next listing brings the new size.
TEST_F(Download, DataPastTheListedEndFailsTheAttempt) {
  test::EnglishTexts english;
  const std::string remote = "DCIM/100APPLE/IMG_0003.MOV";
  const std::string bytes = pattern_bytes(5000, 50);
  start({{remote, bytes}});
  const fs::path target = local(remote);
  test::FakeClock clock;
  try {
    download(afc(), remote, target, 3000);
    FAIL() << "expected the attempt to fail";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the file changed on the iPhone during the transfer");
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(count("afc.FileRefOpen"), 3u);
  EXPECT_TRUE(download(afc(), remote, target, bytes.size()));
  EXPECT_TRUE(read_file(target) == bytes);
}

// Links standing at the partial file's and the size file's names are taken away, never written
// through, and a partial file reached through a link is never resumed.
TEST_F(Download, LinksAtThePartialNamesAreNotWrittenThrough) {
  const std::string remote = "DCIM/100APPLE/IMG_0002.MOV";
  const std::string bytes = pattern_bytes(RESUME_MIN + 100, 40);
  start({{remote, bytes}});
  const fs::path target = local(remote), part = with(target, ".part");
  const std::string outside_part = "someone else's file", outside_size = std::to_string(bytes.size());
  write_file(dir_ / "outside/part", outside_part);
  write_file(dir_ / "outside/size", outside_size);
  fs::create_directories(target.parent_path());
  fs::create_symlink(dir_ / "outside/part", part);
  fs::create_symlink(dir_ / "outside/size", with(part, ".size"));

  EXPECT_TRUE(download(afc(), remote, target, bytes.size()));
  EXPECT_TRUE(read_file(target) == bytes);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read_file(dir_ / "outside/part"), outside_part);
  EXPECT_EQ(read_file(dir_ / "outside/size"), outside_size);
  EXPECT_EQ(count("afc.read_payload_bytes"), bytes.size());
}

// A full or read-only destination ends the pass at once, without a retry, with the text that says
// what to do; the report of the earlier run is left as it was.
TEST_F(Download, FullOrReadOnlyDestinationEndsThePassAtOnce) {
  test::EnglishTexts english;
  struct Case {
    const char* name;
    bool read_only;
    int errnum;
    std::uint64_t opens;  // phone files opened
    std::string text_start;
  };
  const std::string first = "DCIM/100APPLE/IMG_0001.JPG", second = "DCIM/100APPLE/IMG_0002.MOV";
  const Case cases[] = {
      {"full", false, ENOSPC, 2,
       "Not enough free space on the destination: " + platform::utf8(local(second)) +
           ".part\n   Free up space and run again (it resumes)."},
      {"read-only", true, EROFS, 0,
       "Cannot write to the destination: " + platform::utf8(local(first)) +
           "\n   Read-only file system\n   Common causes:\n"},
  };
  start({{first, std::string(1000, 'a')}, {second, pattern_bytes(3 * MIB, 50)}});
  const std::vector<RemoteFile> files = {{first, 1000}, {second, 3 * MIB}};
  write_file(out_ / "_failed_downloads.txt", "an earlier run's report");
  for (const Case& c : cases) {
    test::ChannelCapture capture;
    test::SmallMount drive(cache_, "size=1m,mode=0755", c.read_only);
    if (!drive.mounted())
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << drive.error()
                   << "); the full and read-only destination cases need a real file system of their own (root)";
    const auto opens_before = count("afc.FileRefOpen");
    try {
      pull(files);
      ADD_FAILURE() << c.name << ": expected LocalIOError";
    } catch (const LocalIOError& e) {
      EXPECT_EQ(e.errnum(), c.errnum) << c.name;
      EXPECT_TRUE(std::string(e.what()).starts_with(c.text_start)) << c.name << "\n" << e.what();
    }
    EXPECT_EQ(count("afc.FileRefOpen") - opens_before, c.opens) << c.name;
    EXPECT_FALSE(capture.logged("retry")) << c.name;
    EXPECT_FALSE(capture.logged("✗")) << c.name;
    EXPECT_EQ(read_file(out_ / "_failed_downloads.txt"), "an earlier run's report") << c.name;
  }
}

// A lock that root cannot break either (the immutable flag), as a scanner holds a file on
// Windows: on the partial file it stops the open, on an outdated file under the target's name it
// stops the rename once the bytes are in. Waited out by the pauses of 0.5, 1 and 2 seconds when
// it goes away before the fourth try; when it stays through all six tries (15.5 seconds),
// LocalIOError with the long text.
TEST_F(Download, TransientLockWaitedOut) {
  test::EnglishTexts english;
  struct Case {
    const char* name;
    bool on_target;             // else on the partial file
    int released_after_sleeps;  // 0: never
    double slept;
  };
  const Case cases[] = {{"partial file, released", false, 3, 3.5},
                        {"partial file, held", false, 0, 15.5},
                        {"target, released", true, 3, 3.5},
                        {"target, held", true, 0, 15.5}};
  const std::string remote = "DCIM/100APPLE/IMG_0003.JPG", bytes = pattern_bytes(5000, 60);
  start({{remote, bytes}});
  const fs::path target = local(remote), part = with(target, ".part");
  for (const Case& c : cases) {
    test::ChannelCapture capture;
    fs::remove(target);
    fs::remove(part);
    const fs::path locked = c.on_target ? target : part;
    write_file(locked, "left by an earlier run");
    test::ImmutableFlag lock(locked);
    if (!lock.set()) GTEST_SKIP() << "the temporary folder's file system has no immutable flag (" << lock.error() << ")";
    test::FakeClock clock;
    int sleeps = 0;
    clock.on_sleep = [&](double) {
      if (++sleeps == c.released_after_sleeps) lock.clear();
    };
    const auto opens_before = count("afc.FileRefOpen");
    if (c.released_after_sleeps) {
      EXPECT_TRUE(download(afc(), remote, target, bytes.size())) << c.name;
      EXPECT_EQ(read_file(target), bytes) << c.name;
    } else {
      try {
        download(afc(), remote, target, bytes.size());
        ADD_FAILURE() << c.name << ": expected LocalIOError";
      } catch (const LocalIOError& e) {
        EXPECT_EQ(e.errnum(), EPERM) << c.name;
        EXPECT_TRUE(std::string(e.what()).starts_with("Cannot write to the destination: " + platform::utf8(locked) +
                                                      "\n   Operation not permitted\n   Common causes:\n"))
            << e.what();
      }
      if (c.on_target) {
        EXPECT_EQ(read_file(part), bytes) << c.name << ": the fetched bytes stay for the next run";
      }
    }
    // The open waits before any read; the rename waits after the one read.
    EXPECT_EQ(count("afc.FileRefOpen") - opens_before, c.on_target || c.released_after_sleeps ? 1u : 0u) << c.name;
    EXPECT_EQ(clock.slept(), c.slept) << c.name;
    EXPECT_EQ(capture.text(), "   ⏳ destination busy, retrying: " + platform::utf8(locked.filename()) + "\n") << c.name;
  }
}

}  // namespace
}  // namespace ae
