#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "engine/device/db_fetch.h"
#include "engine/device/device_session.h"
#include "engine/frame/channels.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::pattern_bytes;
using test::read_file;
using test::write_file;

constexpr std::uint64_t MIB = 1048576;

// A phone whose database set is given as device path → bytes, fetched through the real client.
class DbFetch : public test::DevsimTest {
 protected:
  void start(const std::map<std::string, std::string>& files) {
    for (const auto& [path, bytes] : files) write_file(phone_ / path, bytes);
    fs::create_directories(phone_ / "DCIM");
    start_devsim({test::trusted_phone(phone_)});
    session_.open();
  }
  fs::path fetch(bool refresh = false) {
    return session_.with_reconnect([&](AfcClient& afc) { return pull_photos_db(afc, dbdir_, refresh); });
  }
  std::uint64_t count(const std::string& name) { return devsim().counter(name); }
  // The fetch ends the run with the English text that the database cannot be reached.
  void expect_unreachable() {
    try {
      fetch();
      FAIL() << "expected RunAborted";
    } catch (const RunAborted& e) {
      EXPECT_EQ(e.message(), "Cannot reach the Photos database (Photos.sqlite). Run probe first.");
    }
  }

  test::TempDir dir_;
  fs::path phone_ = dir_ / "phone";
  fs::path dbdir_ = dir_ / "app" / "_photos_db";
  std::unique_ptr<DeviceLibrary> library_ = make_imobile_library();
  DeviceSession session_{*library_};
  test::ChannelCapture capture_;
};

const std::string DB = "PhotoData/Photos.sqlite";

// What a size file records of a phone file: its size and its modification time as the phone
// reports it (nanoseconds).
std::string phone_stamp(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) throw std::runtime_error("no such phone file");
  const auto ns = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  return std::to_string(st.st_size) + " " + std::to_string(ns);
}

// The phone rewrites its database in place: same size, other bytes, a later modification time.
void edit_in_place(const fs::path& file, const std::string& bytes) {
  const auto before = fs::last_write_time(file);
  write_file(file, bytes);
  fs::last_write_time(file, before + std::chrono::seconds(10));
}

TEST_F(DbFetch, FetchesTheSetAndReusesAMatchingCopy) {
  set_language("en");
  const std::string main = pattern_bytes(3 * MIB + 17, 1), wal = pattern_bytes(4096, 2);
  start({{DB, main}, {DB + "-wal", wal}});
  const fs::path local = fetch();
  EXPECT_EQ(local, dbdir_ / "Photos.sqlite");
  EXPECT_EQ(read_file(local), main);
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite-wal"), wal);
  EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite.part"));
  EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite.part.size"));
  EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite-shm"));

  const auto reads = count("afc.FileRefRead");
  fetch();
  EXPECT_EQ(count("afc.FileRefRead"), reads);
  EXPECT_TRUE(capture_.logged("   Photos database: reusing the previous copy (tick 'Refresh album info' to fetch again)\n"));

  fetch(true);
  EXPECT_GT(count("afc.FileRefRead"), reads);
  EXPECT_EQ(read_file(local), main);
  set_language("ja");
}

TEST_F(DbFetch, ResumesFromAMatchingPartialFile) {
  set_language("en");
  const std::string main = pattern_bytes(3 * MIB, 3);
  start({{DB, main}});
  write_file(dbdir_ / "Photos.sqlite.part", main.substr(0, 2 * MIB + 5));
  write_file(dbdir_ / "Photos.sqlite.part.size", " " + phone_stamp(phone_ / DB) + "\n");
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), main);
  EXPECT_TRUE(capture_.logged("   Photos database: resuming from 2 MB\n")) << capture_.text();
  EXPECT_EQ(count("afc.FileRefSeek"), 1u);
  EXPECT_EQ(count("afc.read_payload_bytes"), main.size() - (2 * MIB + 5));
  set_language("ja");
}

// After a power cut the partial file can hold a hole where the system had not written its pages
// back, with data after it: the fetch resumes from the flushed mark, before the hole, and the mark
// goes with the size file once the copy is in place.
TEST_F(DbFetch, ResumesFromTheFlushedMarkBeforeAHole) {
  const std::string main = pattern_bytes(3 * MIB, 6);
  start({{DB, main}});
  write_file(dbdir_ / "Photos.sqlite.part", main.substr(0, MIB) + std::string(MIB / 2, '\0') + main.substr(3 * MIB / 2, MIB));
  write_file(dbdir_ / "Photos.sqlite.part.size", phone_stamp(phone_ / DB));
  write_file(dbdir_ / "Photos.sqlite.part.flushed", std::to_string(MIB));
  fetch();
  EXPECT_TRUE(read_file(dbdir_ / "Photos.sqlite") == main);
  EXPECT_EQ(count("afc.read_payload_bytes"), main.size() - MIB);
  EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite.part.flushed"));
  EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite.part.size"));
}

TEST_F(DbFetch, MismatchedPartialFilesRestartAtZero) {
  const std::string main = pattern_bytes(MIB + 300, 4);
  struct Case {
    const char* name;
    std::optional<std::string> part, size_file;
  };
  const Case cases[] = {
      {"size file names another size", main.substr(0, 1000), std::to_string(main.size() + 1)},
      {"size file holds no number", main.substr(0, 1000), "twelve"},
      {"size file's number followed by other bytes", main.substr(0, 1000), std::to_string(main.size()) + std::string("\0junk", 5)},
      {"partial longer than the file", main + "extra", std::to_string(main.size())},
      {"partial without size file", main.substr(0, 1000), std::nullopt},
  };
  start({{DB, main}});
  for (const auto& c : cases) {
    fs::remove_all(dbdir_);
    if (c.part) write_file(dbdir_ / "Photos.sqlite.part", *c.part);
    if (c.size_file) write_file(dbdir_ / "Photos.sqlite.part.size", *c.size_file);
    const auto seeks = count("afc.FileRefSeek");
    const auto bytes = count("afc.read_payload_bytes");
    fetch();
    EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), main) << c.name;
    EXPECT_EQ(count("afc.FileRefSeek"), seeks) << c.name;
    EXPECT_EQ(count("afc.read_payload_bytes") - bytes, main.size()) << c.name;
    EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite.part.size")) << c.name;
  }
  EXPECT_FALSE(capture_.logged("再開"));
}

// A library edited on the phone keeps its size: the complete copy is fetched again, and a
// partial file of the earlier version (also one whose size file an older version wrote, size
// only) starts over instead of resuming into a mix of old and new pages.
TEST_F(DbFetch, EditedDatabaseOfTheSameSizeIsNeverMixedWithTheOldOne) {
  set_language("en");
  const std::string old_db = pattern_bytes(3 * MIB, 14), new_db = pattern_bytes(3 * MIB, 15);
  test::FakeClock clock;
  start({{DB, old_db}});
  fetch();
  edit_in_place(phone_ / DB, new_db);
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), new_db);
  EXPECT_FALSE(capture_.logged("reusing the previous copy"));

  struct Case {
    const char* name;
    bool with_time;  // else the size alone, as an older version wrote it
  };
  for (const Case c : {Case{"size file of an older version", false}, Case{"size file of the earlier phone file", true}}) {
    SCOPED_TRACE(c.name);
    edit_in_place(phone_ / DB, old_db);
    write_file(dbdir_ / "Photos.sqlite.part", old_db.substr(0, 2 * MIB));
    write_file(dbdir_ / "Photos.sqlite.part.size", c.with_time ? phone_stamp(phone_ / DB) : std::to_string(old_db.size()));
    edit_in_place(phone_ / DB, new_db);
    const auto bytes = count("afc.read_payload_bytes");
    fetch(true);
    EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), new_db);
    EXPECT_EQ(count("afc.read_payload_bytes") - bytes, new_db.size());
  }
  EXPECT_FALSE(capture_.logged("resuming"));

  // A copy that an older version fetched has no stamp beside it; a damaged stamp is no stamp.
  // Either copy is fetched again rather than trusted.
  const fs::path stamp = dbdir_ / "Photos.sqlite.stamp";
  for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional<std::string>("junk")}) {
    if (text)
      write_file(stamp, *text);
    else
      fs::remove(stamp);
    const auto bytes = count("afc.read_payload_bytes");
    fetch();
    EXPECT_EQ(count("afc.read_payload_bytes") - bytes, new_db.size());
  }
  fetch();
  EXPECT_TRUE(capture_.logged("reusing the previous copy"));
  set_language("ja");
}

// The database grew while it was fetched: the copy is not accepted cut short at the size listed
// before; the next fetch takes the new size.
TEST_F(DbFetch, DatabaseThatGrowsDuringTheFetchIsNotAcceptedCutShort) {
  set_language("en");
  const std::string main = pattern_bytes(LARGE_FILE + 1, 16), more = pattern_bytes(4096, 17);
  start({{DB, main}});
  bool grown = false;
  set_progress_handler([&](const std::string&, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                           const std::string&) {
    if (grown) return;
    grown = true;
    std::ofstream(phone_ / DB, std::ios::binary | std::ios::app) << more;
  });
  try {
    fetch();
    FAIL() << "expected the fetch to fail";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the file changed on the iPhone during the transfer");
  }
  EXPECT_FALSE(fs::exists(dbdir_ / "Photos.sqlite"));
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), main + more);
  set_language("ja");
}

// A database path the phone refuses to show counts as absent: the next path is tried, and with
// none the user reads that the database cannot be reached.
TEST_F(DbFetch, RefusedDatabasePathCountsAsAbsent) {
  set_language("en");
  const std::string first = pattern_bytes(5000, 18), second = pattern_bytes(6000, 19);
  start({{DB, first}, {"PhotoData/PhotoData/Photos.sqlite", second}});
  devsim().fail(test::SimFileOp::stat, DB, 10);
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), second);

  devsim().fail(test::SimFileOp::stat, "PhotoData/PhotoData/Photos.sqlite", 10);
  expect_unreachable();
  set_language("ja");
}

TEST_F(DbFetch, CompanionsFollowThePhonesSet) {
  set_language("en");
  const std::string main = pattern_bytes(200000, 5), shm = pattern_bytes(32768, 6);
  // A local write-ahead log with leftovers of an interrupted fetch; the phone has none now.
  write_file(dbdir_ / "Photos.sqlite", main);
  write_file(dbdir_ / "Photos.sqlite-wal", "old log");
  write_file(dbdir_ / "Photos.sqlite-wal.part", "old");
  write_file(dbdir_ / "Photos.sqlite-wal.part.size", "7");
  start({{DB, main}});
  fetch();
  for (const char* name : {"Photos.sqlite-wal", "Photos.sqlite-wal.part", "Photos.sqlite-wal.part.size"}) {
    EXPECT_FALSE(fs::exists(dbdir_ / name)) << name;
    EXPECT_TRUE(capture_.logged(std::string("   removed stale ") + name + "\n")) << name;
  }
  EXPECT_EQ(count("afc.read_payload_bytes"), main.size());

  // A "-shm" appears on the phone: the whole set is fetched again.
  write_file(phone_ / (DB + "-shm"), shm);
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite-shm"), shm);
  EXPECT_EQ(count("afc.read_payload_bytes"), 2 * main.size() + shm.size());
  set_language("ja");
}

TEST_F(DbFetch, SecondCandidatePathWithItsCompanions) {
  const std::string main = pattern_bytes(5000, 7), wal = pattern_bytes(100, 8);
  start({{"PhotoData/PhotoData/Photos.sqlite", main}, {"PhotoData/PhotoData/Photos.sqlite-wal", wal}});
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), main);
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite-wal"), wal);
}

TEST_F(DbFetch, NoDatabaseOnThePhoneAbortsTheRun) {
  set_language("en");
  start({{"DCIM/100APPLE/IMG_0001.HEIC", "x"}});
  expect_unreachable();
  set_language("ja");
}

TEST_F(DbFetch, ProgressOnlyAboveTheLargeFileThreshold) {
  set_language("en");
  start({{DB, pattern_bytes(LARGE_FILE, 9)}});
  fetch();
  EXPECT_TRUE(capture_.progress().empty());
  EXPECT_FALSE(capture_.logged(" MB ("));
  EXPECT_FALSE(capture_.logged("done in"));

  write_file(phone_ / DB, pattern_bytes(LARGE_FILE + 1, 10));
  fetch();
  ASSERT_FALSE(capture_.progress().empty());
  const auto& last = capture_.progress().back();
  EXPECT_EQ(last.phase, "db");
  EXPECT_EQ(last.done, LARGE_FILE + 1);
  EXPECT_EQ(last.total, LARGE_FILE + 1);
  EXPECT_EQ(last.name, "Photos database");
  EXPECT_TRUE(capture_.logged("\r   Photos database:     20.0/    20.0 MB (100.0%)  done in ")) << capture_.text();
  EXPECT_TRUE(capture_.logged("\r   Photos database:      4.0/    20.0 MB ( 20.0%)"));
  set_language("ja");
}

TEST_F(DbFetch, ShortFileIsASizeMismatchAndKeepsThePartialFile) {
  set_language("en");
  const std::string main = pattern_bytes(10000, 11);
  start({{DB, main}});
  devsim().short_file(DB, 6000);
  fs::create_directories(dbdir_);
  try {
    session_.with_reconnect([&](AfcClient& afc) { return pull_one(afc, DB, dbdir_ / "x.sqlite", "Photos database"); });
    FAIL() << "expected a size mismatch";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Photos database: size mismatch (6000/10000)");
  }
  EXPECT_EQ(read_file(dbdir_ / "x.sqlite.part"), main.substr(0, 6000));
  EXPECT_EQ(read_file(dbdir_ / "x.sqlite.part.size"), phone_stamp(phone_ / DB));
  EXPECT_FALSE(fs::exists(dbdir_ / "x.sqlite"));
  set_language("ja");
}

// The phone goes away in the middle of the fetch; after the replug it resumes from the partial
// file and ends with the phone's bytes.
TEST_F(DbFetch, UnplugDuringTheFetchIsWaitedOutAndResumed) {
  set_language("en");
  const std::string main = pattern_bytes(24 * MIB + 123, 12);
  start({{DB, main}});
  devsim().unplug_after_bytes(9 * MIB);
  test::FakeClock clock;
  clock.on_sleep = [&](double) {
    if (!devsim().attached()) devsim().replug();
  };
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), main);
  EXPECT_TRUE(capture_.logged("   🔌 Lost connection to the iPhone."));
  EXPECT_TRUE(capture_.logged("   🔌 Reconnected. Resuming\n"));
  EXPECT_TRUE(capture_.logged("   Photos database: resuming from ")) << capture_.text();
  EXPECT_GE(count("afc.FileRefSeek"), 1u);
  ASSERT_EQ(capture_.events().size(), 2u);
  EXPECT_EQ(capture_.events()[0].first, "disconnected");
  EXPECT_EQ(capture_.events()[1].first, "reconnected");
  set_language("ja");
}

// The library reports a read cut inside its data as complete, with garbage in the tail; the
// garbage must never stay in the partial file that the next attempt resumes from.
TEST_F(DbFetch, ConnectionCutInsideAReadLeavesNoGarbage) {
  const std::string main = pattern_bytes(13 * MIB + 77, 13);
  start({{DB, main}});
  devsim().cut_after_bytes(6 * MIB + 4321);
  test::FakeClock clock;
  fetch();
  EXPECT_EQ(read_file(dbdir_ / "Photos.sqlite"), main);
  EXPECT_TRUE(capture_.logged("前回の続き（4 MB）から再開します")) << capture_.text();
}

}  // namespace
}  // namespace ae
