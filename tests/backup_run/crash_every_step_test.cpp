// The power cut at every step of a backup that has much to follow: renamed, exchanged, cycled and
// moved albums, a language switch, and a prune of a deleted album and of stray names. After each
// cut, one more run ends with the very tree of an uninterrupted run, and no file is lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/crash_hook.h"
#include "tests/backup_run/cut_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

// At most this many cut points; more changes than this are sampled evenly.
constexpr std::size_t MOST_CUTS = 300;

using CrashEveryStep = CutRunTest;

TEST_F(CrashEveryStep, EveryCutEndsLikeOneUninterruptedRun) {
  ASSERT_NO_FATAL_FAILURE(prepare_rerun_with_changes());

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
  const std::vector<std::size_t> cuts = cut_points(n, MOST_CUTS);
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
