// The platform steps behind placement: hard links with their failures sorted, renames that never
// replace, exclusive creation and file times.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/file_times.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/links.h"
#include "engine/platform/local_file.h"
#include "engine/platform/rename_no_replace.h"
#include "tests/backup/placement_fixture.h"
#include "tests/support/file_stamps.h"
#include "tests/support/links_here.h"

namespace ae::platform {
namespace {
namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// Runs the platform steps on real files in fresh temporary folders. Linking, renaming and
// exclusive creation share one rule, that a taken name is never overwritten, but each reports it
// in its own way: an outcome value, false, or a file_exists error. A missing source makes the link
// and the rename throw, while the time functions answer false for a missing file or an unusable
// time. Checks that need a symlink or a second file system are skipped where the machine has none.
TEST(MakeHardLink, SortsTheOutcomes) {
  TempDir tmp;
  write_file(tmp / "a", "a");
  write_file(tmp / "taken", "b");
  EXPECT_EQ(make_hard_link(tmp / "a", tmp / "new"), LinkOutcome::made);
  EXPECT_TRUE(same_file(tmp / "a", tmp / "new"));
  EXPECT_EQ(make_hard_link(tmp / "a", tmp / "taken"), LinkOutcome::name_taken);
  EXPECT_EQ(read_file(tmp / "taken"), "b");
  EXPECT_THROW(make_hard_link(tmp / "missing", tmp / "other"), std::system_error);

  const std::unique_ptr<TempDir> other = test::other_file_system_dir();
  // A hard link cannot cross file systems, so the last outcome needs a second one. The skip stands
  // here so that the checks above still run on every machine.
  if (!other) GTEST_SKIP() << test::NO_SECOND_FILE_SYSTEM;
  EXPECT_EQ(make_hard_link(tmp / "a", other->path() / "a"), LinkOutcome::impossible);
  EXPECT_FALSE(fs::exists(other->path() / "a"));
}

TEST(RenameNoReplace, MovesOnlyToAFreeName) {
  TempDir tmp;
  write_file(tmp / "file", "moving");
  write_file(tmp / "taken", "stays");
  write_file(tmp / "folder" / "inside", "in");
  // The target folder is left empty on purpose: a plain POSIX rename silently replaces an empty
  // folder, so only a step that refuses to replace passes.
  fs::create_directory(tmp / "taken_folder");

  EXPECT_FALSE(rename_no_replace(tmp / "file", tmp / "taken"));
  EXPECT_FALSE(rename_no_replace(tmp / "folder", tmp / "taken_folder"));
  EXPECT_EQ(read_file(tmp / "file"), "moving");
  EXPECT_EQ(read_file(tmp / "taken"), "stays");
  EXPECT_TRUE(fs::is_empty(tmp / "taken_folder"));

  EXPECT_TRUE(rename_no_replace(tmp / "file", tmp / "moved"));
  EXPECT_TRUE(rename_no_replace(tmp / "folder", tmp / "moved_folder"));
  EXPECT_EQ(read_file(tmp / "moved"), "moving");
  EXPECT_EQ(read_file(tmp / "moved_folder" / "inside"), "in");
  EXPECT_FALSE(fs::exists(tmp / "file"));
  EXPECT_THROW(rename_no_replace(tmp / "missing", tmp / "x"), std::system_error);
}

// Passes only if the constructor throws. Comparing with std::errc matches by condition, so each
// platform's own error code for an existing file can satisfy it.
void expect_create_new_refused(const fs::path& p) {
  try {
    LocalFile f(p, LocalFile::Mode::create_new);
    ADD_FAILURE() << p;
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::file_exists) << p;
  }
}

TEST(LocalFileCreateNew, RefusesAnExistingFile) {
  TempDir tmp;
  write_file(tmp / "file", "old");
  expect_create_new_refused(tmp / "file");
  // Checking the error is not enough, since an open that truncated the file before refusing would
  // still lose "old".
  EXPECT_EQ(read_file(tmp / "file"), "old");
}

// A link whose target is gone still holds its name: no step may write through it or replace it.
TEST(DanglingLink, IsATakenNameForEveryStep) {
  SKIP_WITHOUT_LINKS();
  TempDir tmp;
  write_file(tmp / "a", "a");
  fs::create_symlink(tmp / "gone", tmp / "dangling");
  EXPECT_EQ(make_hard_link(tmp / "a", tmp / "dangling"), LinkOutcome::name_taken);
  EXPECT_FALSE(rename_no_replace(tmp / "a", tmp / "dangling"));
  expect_create_new_refused(tmp / "dangling");
  // is_symlink looks at the link itself while exists follows it, so the two checks together show
  // that the link survived and that nothing was created at its target.
  EXPECT_TRUE(fs::is_symlink(tmp / "dangling"));
  EXPECT_FALSE(fs::exists(tmp / "gone"));
  EXPECT_EQ(read_file(tmp / "a"), "a");
}

TEST(SetFileTimes, SetsBothTimesOrRefusesWhatCannotBeATime) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  EXPECT_TRUE(set_file_times(tmp / "file", -1.5));
  const auto stamps = test::file_stamps(tmp / "file");
  ASSERT_TRUE(stamps);
  // A time before 1970 is stored as seconds rounded down plus a positive fraction: -1.5 becomes -2
  // seconds and 500000000 nanoseconds.
  EXPECT_EQ(stamps->modified, (test::Stamp{-2, 500000000}));
  EXPECT_EQ(stamps->accessed, (test::Stamp{-2, 500000000}));
  for (const double bad : {double(NAN), double(INFINITY), 1e300}) EXPECT_FALSE(set_file_times(tmp / "file", bad)) << bad;
  EXPECT_FALSE(set_file_times(tmp / "missing", 0.0));
}

TEST(SetFileTimes, ModifiedAtTellsATimeAlreadySetExactly) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  for (const double time : {-1.5, 0.0, 1700000000.123456, 978307200.5}) {
    SCOPED_TRACE(time);
    ASSERT_TRUE(set_file_times(tmp / "file", time));
    // The comparison has to forgive what storing the double rounds off, yet still notice a
    // difference of ten microseconds.
    EXPECT_TRUE(modified_at(tmp / "file", time));
    // Windows keeps 100-nanosecond ticks, which a double near 2001 gives to about 2 microseconds.
    for (const double other : {time + 1.0, time + 1e-5, time - 1e-3}) EXPECT_FALSE(modified_at(tmp / "file", other)) << other;
  }
  for (const double bad : {double(NAN), double(INFINITY), 1e300}) EXPECT_FALSE(modified_at(tmp / "file", bad)) << bad;
  EXPECT_FALSE(modified_at(tmp / "missing", 0.0));
}

}  // namespace
}  // namespace ae::platform
