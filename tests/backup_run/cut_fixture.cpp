/*
 * Prepares one starting tree and runs backups from copies of it that stop after a chosen number of
 * changes. The crash hook is passed through an environment variable that exists only while a
 * CrashAfter object lives. prepare_rerun_with_changes has to come first, since copy_start
 * otherwise yields an empty folder. Files are matched by device and inode, so a renamed or moved
 * file is still recognised.
 */
#include "tests/backup_run/cut_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/platform/crash_hook.h"

namespace ae::test {
namespace fs = std::filesystem;

CrashAfter::CrashAfter(const std::string& value) {
  setenv(std::string(platform::CRASH_HOOK_VARIABLE).c_str(), value.c_str(), 1);
}

CrashAfter::~CrashAfter() { unsetenv(std::string(platform::CRASH_HOOK_VARIABLE).c_str()); }

bool is_scratch(const std::string& rel) {
  // Only the last path component is tested, except for the _rename_tmp/ prefix, which must open
  // the path relative to the root.
  const std::string name = fs::path(rel).filename().string();
  return name.starts_with(".iab_linktest_") || name.ends_with(".tmp") || name.ends_with(".part") ||
         rel.starts_with("_rename_tmp/") || name == "_rename_journal.json";
}

std::vector<std::size_t> cut_points(std::size_t n, std::size_t most) {
  std::vector<std::size_t> cuts;
  const std::size_t count = std::min(n, most);
  // With n = 10 and most = 4 this gives 1, 3, 6, 8; with n no larger than most it gives every
  // number from 1 to n. For n = 0 the loop never runs, so nothing is divided by zero.
  for (std::size_t i = 0; i < count; ++i) cuts.push_back(1 + i * n / count);
  return cuts;
}

void CutRunTest::prepare_rerun_with_changes() {
  start_phone(small_phone());
  ASSERT_EQ(backup({"--lang", "ja"}).status, 0);
  write_file(out_ / "Family" / "Kids" / "my notes.txt", "mine");
  const std::string probe = ".iab_linktest_00112233445566778899aabbccddeeff";
  write_file(cache_ / probe, "test");
  fs::create_hard_link(cache_ / probe, out_ / (probe + ".link"));

  auto app = photos_app();
  app.rename_album("Family/Kids", "Kinder");
  app.rename_album("家族旅行", "swap");  // an exchange of two names
  app.rename_album("🐶 Dogs 🐾", "家族旅行");
  app.rename_album("swap", "🐶 Dogs 🐾");
  app.rename_album("Trip", "cycle");  // a cycle of three
  app.rename_album("CON", "Trip");
  app.rename_album("trip", "CON");
  app.rename_album("cycle", "trip");
  app.move_album("旅行/ヨーロッパ/ローマ", app.create_folder("", "Italia"));
  app.delete_album("lpt1.txt");
  app.remove_from_album("旅行/ヨーロッパ/2023/パリ 🗼", on_phone(album("パリ 🗼")).front());
  // The changed database is fetched once; every run after it reuses it, as a run after a cut does.
  ASSERT_EQ(program_.run({"--list"}).status, 0);
  // A move within dir_ keeps inodes and hard links, and leaves no out_ behind.
  fs::rename(out_, start_);
}

std::map<std::string, CutRunTest::FileIdentity> CutRunTest::files(const fs::path& root) const {
  std::map<std::string, FileIdentity> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !e.is_symlink()) out[fs::relative(e.path(), root).generic_string()] = identity(e.path());
  return out;
}

CutRunTest::Followed CutRunTest::followed(const std::map<std::string, FileIdentity>& before,
                                          const fs::path& root) const {
  // One identity can have several names, because hard links share an inode. `before` must come
  // from this same root, as a fresh copy has new inodes. A file that is gone gets an empty set.
  std::map<FileIdentity, std::set<std::string>> now;
  for (const auto& [rel, id] : files(root)) now[id].insert(rel);
  Followed out;
  for (const auto& [rel, id] : before)
    if (const fs::path folder = fs::path(rel).parent_path(); !folder.empty() && folder != cache_.filename() && !is_scratch(rel))
      out[rel] = now[id];
  return out;
}

void CutRunTest::copy_start(const fs::path& to) const {
  // cp would copy into an existing folder instead of creating `to` itself.
  fs::remove_all(to);
  if (!fs::exists(start_)) {
    fs::create_directories(to);
    return;
  }
  const auto r = run_program("/bin/cp", {"-a", start_.string(), to.string()}, dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

ProcessResult CutRunTest::backup_ended(const fs::path& out, std::optional<std::size_t> k,
                                       const std::vector<std::string>& extra) {
  if (!k) return backup(extra, out);
  // The hook must outlive the backup call; its destructor then clears the variable for later runs.
  CrashAfter hook(std::to_string(*k));
  return backup(extra, out);
}

std::size_t CutRunTest::count_changes(const fs::path& scratch, const std::vector<std::string>& extra) {
  const auto ended = [&](std::size_t k) {
    copy_start(scratch);
    return backup_ended(scratch, k, extra).status == -1;
  };
  // Doubling finds an upper bound, then bisection narrows it. For 100 changes, 64 ends the run and
  // 128 does not, and halving that range leaves low = 100. Each probe starts from a new copy,
  // since the previous one altered the tree.
  std::size_t low = 0, high = 64;  // ended after `low` changes (0: trivially), not after `high`
  while (ended(high)) low = high, high *= 2;
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    (ended(mid) ? low : high) = mid;
  }
  return low;
}

}  // namespace ae::test
