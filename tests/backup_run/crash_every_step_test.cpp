// The power cut at every step of a backup that has much to follow: renamed, exchanged, cycled and
// moved albums, a language switch, and a prune of a deleted album and of stray names. After each
// cut, one more run ends with the very tree of an uninterrupted run, and no file is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/crash_hook.h"
#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using FileIdentity = std::pair<dev_t, ino_t>;

// At most this many cut points; more changes than this are sampled evenly.
constexpr std::size_t MOST_CUTS = 300;
const std::string PROBE = ".iab_linktest_00112233445566778899aabbccddeeff";

// The hook's variable for one run of the program, unset again afterwards.
class CrashAfter {
 public:
  explicit CrashAfter(const std::string& value) {
    setenv(std::string(platform::CRASH_HOOK_VARIABLE).c_str(), value.c_str(), 1);
  }
  ~CrashAfter() { unsetenv(std::string(platform::CRASH_HOOK_VARIABLE).c_str()); }
  CrashAfter(const CrashAfter&) = delete;
  CrashAfter& operator=(const CrashAfter&) = delete;
};

// Whether the name is one of the engine's scratch names, meant to be gone after a complete run.
bool is_scratch(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  return name.starts_with(".iab_linktest_") || name.ends_with(".tmp") || name.ends_with(".part") ||
         rel.starts_with("_rename_tmp/") || name == "_rename_journal.json";
}

class CrashEveryStep : public BackupRunTest {
 protected:
  // Every file below the root by its relative path, with its identity.
  std::map<std::string, FileIdentity> files(const fs::path& root) const {
    std::map<std::string, FileIdentity> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && !e.is_symlink()) out[fs::relative(e.path(), root).generic_string()] = identity(e.path());
    return out;
  }

  // Where each file of a starting tree ended up after the runs in `root`: for every name it had,
  // the names it has now. Files at the top of the output folder and of the cache are the engine's
  // own (state, reports, records), rewritten by every run.
  using Followed = std::map<std::string, std::set<std::string>>;
  Followed followed(const std::map<std::string, FileIdentity>& before, const fs::path& root) const {
    std::map<FileIdentity, std::set<std::string>> now;
    for (const auto& [rel, id] : files(root)) now[id].insert(rel);
    Followed out;
    for (const auto& [rel, id] : before)
      if (const fs::path folder = fs::path(rel).parent_path();
          !folder.empty() && folder != cache_.filename() && !is_scratch(rel))
        out[rel] = now[id];
    return out;
  }

  // A fresh copy of the starting tree, hard links and times kept.
  void copy_start(const fs::path& to) const {
    fs::remove_all(to);
    const auto r = run_program("/bin/cp", {"-a", start_.string(), to.string()}, dir_.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // The backup of the test in `out`, ended after change `k` (none: not ended).
  ProcessResult backup_ended(const fs::path& out, std::optional<std::size_t> k) {
    if (!k) return backup({"--prune"}, out);
    CrashAfter hook(std::to_string(*k));
    return backup({"--prune"}, out);
  }

  // The number of changes of an uninterrupted run: the largest k after which the run is ended.
  std::size_t count_changes(const fs::path& scratch) {
    const auto ended = [&](std::size_t k) {
      copy_start(scratch);
      return backup_ended(scratch, k).status == -1;
    };
    std::size_t low = 0, high = 64;  // ended after `low` changes (0: trivially), not after `high`
    while (ended(high)) low = high, high *= 2;
    while (high - low > 1) {
      const std::size_t mid = low + (high - low) / 2;
      (ended(mid) ? low : high) = mid;
    }
    return low;
  }

  fs::path start_ = dir_ / "start";
};

TEST_F(CrashEveryStep, EveryCutEndsLikeOneUninterruptedRun) {
  start_phone(small_phone());
  ASSERT_EQ(backup({"--lang", "ja"}).status, 0);
  // A user's own file in an album folder, and a hard-link probe cut off in an earlier run.
  write_file(out_ / "Family" / "Kids" / "my notes.txt", "mine");
  write_file(cache_ / PROBE, "test");
  fs::create_hard_link(cache_ / PROBE, out_ / (PROBE + ".link"));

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
  // The changed database is fetched once; every run below reuses it, as a run after a cut does.
  ASSERT_EQ(program_.run({"--list"}).status, 0);
  fs::rename(out_, start_);

  const fs::path reference = dir_ / "reference";
  copy_start(reference);
  const Tree start = snapshot(reference);
  const auto reference_start = files(reference);
  auto r = backup_ended(reference, std::nullopt);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const Tree expected = snapshot(reference);
  const Followed expected_followed = followed(reference_start, reference);
  // The runs have much to follow: the tree changed in every way the test is about.
  for (const char* logged : {"📝 renamed/moved: Family/Kids → Family/Kinder", "📝 Renamed folder: _未分類 → _Unsorted",
                             "🗑 album gone → _Removed\\_lpt1.txt"})
    EXPECT_NE(r.out.find(logged), std::string::npos) << logged << "\n" << r.out;
  EXPECT_TRUE(fs::exists(reference / "_Removed" / "Family" / "Kinder" / "my notes.txt"));

  const fs::path out = dir_ / "cut";
  const std::size_t n = count_changes(out);
  ASSERT_GT(n, 20u);
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < std::min(n, MOST_CUTS); ++i) cuts.push_back(1 + i * n / std::min(n, MOST_CUTS));
  std::cout << "[ cuts     ] " << cuts.size() << " of " << n << " changes\n";
  for (const std::size_t k : cuts) {
    SCOPED_TRACE("cut after change " + std::to_string(k) + " of " + std::to_string(n));
    copy_start(out);
    const auto before = files(out);
    ASSERT_TRUE(snapshot(out) == start);
    r = backup_ended(out, k);
    ASSERT_EQ(r.status, -1) << "not ended by the hook\n" << r.out << r.err;
    r = backup_ended(out, std::nullopt);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const Tree actual = snapshot(out);
    ASSERT_TRUE(actual == expected) << tree_difference(expected, actual);
    const Followed now = followed(before, out);
    for (const auto& [name, places] : expected_followed) {
      ASSERT_FALSE(places.empty()) << name;  // the reference run lost nothing either
      ASSERT_EQ(now.at(name), places) << name;
    }
    EXPECT_FALSE(fs::exists(out / "_rename_tmp"));
    EXPECT_FALSE(fs::exists(out / "_rename_journal.json"));
  }
}

TEST_F(CrashEveryStep, AHookValueThatIsNoCountIsIgnoredWithAWarning) {
  for (const std::string value : {"", "abc", "0", "-3", "12x", "99999999999999999999999"}) {
    SCOPED_TRACE("'" + value + "'");
    CrashAfter hook(value);
    const auto r = program_.run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: ALBUM_EXPORT_TEST_CRASH_AFTER_CHANGES is not a positive number; ignored: " + value + "\n");
  }
}

}  // namespace
}  // namespace ae::test
