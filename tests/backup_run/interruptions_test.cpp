// Backups that are interrupted: the cable pulled, the process killed, a second run at the same
// time. Each ends in a tree as complete as one uninterrupted run.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Interruptions : public BackupRunTest {
 protected:
  // Waits (real time: another process) until the condition holds or the program ended.
  static bool wait_for(StartedProgram& p, const std::function<bool()>& condition) {
    return wait_until([&] { return condition() || !p.running(); }, 60s) && condition();
  }
  // Files under a final name in the cache have their full size and bytes; no scratch file of the
  // engine stands in an album folder. Beside the cache's DCIM folder lie the engine's own records.
  void expect_no_half_written_files() {
    for (const auto& e : fs::recursive_directory_iterator(out_)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      const fs::path rel = fs::relative(e.path(), cache_);
      if (!rel.empty() && *rel.begin() != "..") {
        if (*rel.begin() != "DCIM" || name.ends_with(".part") || name.ends_with(".size")) continue;
        EXPECT_EQ(read_file(e.path()), read_file(phone_ / rel)) << rel;
        continue;
      }
      EXPECT_FALSE(name.ends_with(".copying") || name.ends_with(".part") || name.starts_with(".iab_linktest_"))
          << e.path();
    }
  }
};

TEST_F(Interruptions, KilledAtADozenPointsEndsLikeOneUninterruptedRun) {
  samplelib::Options o = small_phone();
  o.items = 120;
  o.min_size = 16 * 1024;
  o.max_size = 48 * 1024;
  start_phone(o);
  const fs::path reference = dir_ / "reference";
  ASSERT_EQ(backup({}, reference).status, 0);

  devsim().throttle(3 * 1024 * 1024);
  const auto read_bytes = [&] { return devsim().counter("afc.read_payload_bytes"); };
  const std::uint64_t start_bytes = read_bytes();
  const auto share_read = [&](double share) {
    return [&, share] { return double(read_bytes() - start_bytes) >= share * double(summary_.bytes_written); };
  };
  const auto logged = [](StartedProgram& p, std::string text) {
    return [&p, text] { return p.out_so_far().find(text) != std::string::npos; };
  };
  std::vector<std::function<std::function<bool()>(StartedProgram&)>> points = {
      [&](StartedProgram& p) { return logged(p, "[1/4]"); },
      [&](StartedProgram& p) { return logged(p, "[2/4]"); },
      [&](StartedProgram& p) { return logged(p, "[3/4]"); },
  };
  for (double share : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}) points.push_back([&, share](StartedProgram&) { return share_read(share); });
  points.push_back([&](StartedProgram& p) { return logged(p, "📱"); });
  points.push_back([&](StartedProgram& p) { return logged(p, "[4/4]"); });

  // The app data folder (the database copy) is fresh for this output folder too.
  fs::remove_all(program_.app() / "_photos_db");
  std::size_t killed = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE("kill point " + std::to_string(i));
    auto p = start_backup();
    wait_for(*p, points[i](*p));
    const auto r = p->kill();
    EXPECT_TRUE(r.status == -1 || r.status == 0) << r.err;
    killed += r.status == -1 ? 1 : 0;
    expect_no_half_written_files();
  }
  // Every point up to the release falls inside the throttled download; the last two may come
  // after a quick organizing pass has ended.
  EXPECT_GE(killed, points.size() - 2);
  devsim().throttle(0);
  const auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  expect_no_half_written_files();
  const Tree expected = snapshot(reference), actual = snapshot(out_);
  EXPECT_EQ(actual, expected) << tree_difference(expected, actual);
}

TEST_F(Interruptions, TheCablePulledInALargeFileAndPluggedBackInTime) {
  start_phone(small_phone());
  const std::string big = on_phone(album("Trip")).front();
  const std::string bytes = pattern_bytes(12 * 1024 * 1024, 7);
  write_file(phone_ / big, bytes);
  devsim().throttle(4 * 1024 * 1024);

  auto p = start_backup();
  const fs::path part = cache_ / (big + ".part");
  ASSERT_TRUE(wait_until([&] {
    std::error_code ec;
    return fs::file_size(part, ec) > 2 * 1024 * 1024 && !ec;
  }, 60s)) << p->out_so_far();
  devsim().unplug();
  devsim().replug_after(1500ms);
  const auto r = p->wait();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("🔌"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(cache_ / big), bytes);
  EXPECT_TRUE(files_in(out_ / "Trip").contains(identity(cached(big))));
  // Every session ran inside TLS, the reconnection's too, on the record the phone already knew.
  EXPECT_GE(devsim().counter("tls.TLSv1.2"), 2u);
  EXPECT_EQ(devsim().counter("tls.failed"), 0u);
  EXPECT_EQ(devsim().counter("lockdown.Pair"), 0u);
}

TEST_F(Interruptions, ASecondRunAtTheSameTimeEndsAtOnce) {
  start_phone(small_phone());
  devsim().throttle(64 * 1024);  // the first run stays in its download
  auto first = start_backup();
  ASSERT_TRUE(wait_until([&] { return first->out_so_far().find("[3/4]") != std::string::npos; }, 60s));

  // The same program: its application data folder is taken.
  auto r = backup({"--lang", "ja"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "❌ 別のバックアップが実行中です（同じフォルダを使っています: " + program_.app().string() +
                       "）。\n   それが終わってから、もう一度実行してください。\n");
  // Another copy of the program (the window, say): the output folder is taken.
  ProgramCopy other;
  r = other.run({"--out", out_.string(), "--lang", "en"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "❌ Another backup is already running (it uses the same folder: " + out_.string() +
                       ").\n   Wait until it ends, then run again.\n");
  EXPECT_EQ(r.out, "");

  devsim().throttle(0);
  const auto done = first->wait();
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(backup().status, 0);  // the locks went with the first run
}

}  // namespace
}  // namespace ae::test
