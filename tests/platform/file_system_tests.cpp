// The file-system operations the engine uses: the library's meaning (what is missing, what is an
// error) and, on Windows, paths longer than 260 characters.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/file_system.h"
#include "tests/support/deep_path.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

TEST(FileSystem, WorksOnPathsLongerThan300Characters) {
  TempDir tmp;
  const fs::path deep = test::deep_folder(tmp.path());
  // An assertion, because with a shorter path the rest would pass without testing long paths at
  // all.
  ASSERT_GT(deep.native().size(), 300u);
  // The result tells whether a folder was made: true the first time, false the second, when the
  // folder is already there and that is no error.
  EXPECT_TRUE(platform::create_directories(deep));
  EXPECT_FALSE(platform::create_directories(deep));
  EXPECT_TRUE(fs::is_directory(platform::status(deep)));
  EXPECT_TRUE(fs::is_directory(platform::symlink_status(deep)));

  const fs::path file = deep / "IMG_0001.JPG";
  test::write_deep_file(file, "twelve bytes");
  std::error_code ec;
  EXPECT_TRUE(fs::is_regular_file(platform::status(file, ec)));
  // The text "twelve bytes" is itself 12 bytes long.
  EXPECT_EQ(platform::file_size(file, ec), 12u);
  EXPECT_FALSE(ec);
  const fs::file_time_type written = platform::last_write_time(file, ec);
  EXPECT_FALSE(ec);
  // A loose bound that catches a time read in the wrong unit or epoch, without depending on how
  // finely the file system stores times. A time slightly ahead of the clock gives a negative
  // difference and passes.
  EXPECT_LT(fs::file_time_type::clock::now() - written, std::chrono::minutes(10));

  // The file goes first, because remove takes a folder only when it is empty. The second call
  // removes just the last folder of the chain.
  EXPECT_TRUE(platform::remove(file));
  EXPECT_EQ(platform::status(file, ec).type(), fs::file_type::not_found);
  EXPECT_TRUE(platform::remove(deep));
  EXPECT_FALSE(fs::exists(platform::status(deep, ec)));
}

TEST(FileSystem, MissingNamesAreNoErrorButFoldersNeverReplaceAFile) {
  TempDir tmp;
  const fs::path missing = tmp / "missing";
  std::error_code ec;
  EXPECT_EQ(platform::status(missing, ec).type(), fs::file_type::not_found);
  EXPECT_TRUE(ec);  // as the library does: the caller may tell why
  EXPECT_EQ(platform::status(missing).type(), fs::file_type::not_found);
  // A missing parent folder counts as not found as well, so callers need no separate check for it.
  EXPECT_EQ(platform::symlink_status(missing / "below").type(), fs::file_type::not_found);
  // Unlike status, remove reports a missing name with false alone. The code was still set from the
  // status call above, so this also shows that a successful call clears it.
  EXPECT_FALSE(platform::remove(missing, ec));
  EXPECT_FALSE(ec);
  // The largest uintmax_t is the failure value of file_size. Taken for a size it would be
  // enormous, so the error code has to be looked at.
  EXPECT_EQ(platform::file_size(missing, ec), static_cast<std::uintmax_t>(-1));
  EXPECT_TRUE(ec);

  test::write_file(tmp / "photo.jpg", "x");
  // An existing file in the way throws, while an existing folder, tried below, only returns false.
  EXPECT_THROW(platform::create_directory(tmp / "photo.jpg"), fs::filesystem_error);
  // Here the file stands in the middle of the path, where a folder would be needed.
  EXPECT_THROW(platform::create_directories(tmp / "photo.jpg" / "Album"), fs::filesystem_error);
  EXPECT_EQ(test::read_file(tmp / "photo.jpg"), "x");
  EXPECT_FALSE(platform::create_directory(tmp.path()));
  EXPECT_THROW(platform::remove(tmp.path()), fs::filesystem_error);  // not empty
}

}  // namespace
}  // namespace ae
