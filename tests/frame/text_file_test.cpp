// Text files for the user: every line break as the platform's line ending, CR LF on Windows, and
// written anew, also in a folder past 260 characters; a full disk leaves the old text whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

#include "engine/frame/text_file.h"
#include "tests/support/deep_path.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {

TEST(TextFileWriter, WritesThePlatformsLineEndsAndReplacesTheOldText) {
  test::TempDir tmp;
  const auto file = test::deep_folder(tmp.path()) / "_取得失敗一覧.txt";
  test::write_deep_file(file, "an older and much longer text that must not show through");
  TextFileWriter out(file);
  out.text("一行目\n二行目");
  out.line(" 続き");
  out.line("");
  out.close();
#ifdef _WIN32
  EXPECT_EQ(test::read_deep_file(file), "一行目\r\n二行目 続き\r\n\r\n");
#else
  EXPECT_EQ(test::read_deep_file(file), "一行目\n二行目 続き\n\n");
#endif
}

#ifndef _WIN32
TEST(TextFileWriter, ALinkAtTheTemporarysNameIsNotWrittenThrough) {
  test::TempDir tmp;
  const auto elsewhere = tmp / "elsewhere.txt";
  test::write_file(elsewhere, "kept");
  std::filesystem::create_symlink(elsewhere, tmp / "report.txt.tmp");
  TextFileWriter out(tmp / "report.txt");
  out.line("new");
  out.close();
  EXPECT_EQ(test::read_file(tmp / "report.txt"), "new\n");
  EXPECT_EQ(test::read_file(elsewhere), "kept");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp / "report.txt.tmp")));
}

// A tmpfs of two pages, one of them taken by the old text.
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=8k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the test needs root";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }
  test::TempDir tmp_;
  std::filesystem::path disk_ = tmp_ / "disk";
  bool mounted_ = false;
};

TEST_F(SmallDisk, AFullDiskLeavesTheOldTextWhole) {
  const auto file = disk_ / "report.txt";
  test::write_file(file, "the old report\n");
  TextFileWriter out(file);
  out.text(std::string(3 * 4096, 'x'));
  try {
    out.close();
    FAIL() << "the text does not fit";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOSPC) << e.what();
  }
  EXPECT_EQ(test::read_file(file), "the old report\n");
  EXPECT_FALSE(std::filesystem::exists(disk_ / "report.txt.tmp"));
}
#endif

}  // namespace
}  // namespace ae
