// Final names: a file written through put_in_place replaces the old one whole, and a file system
// that cannot flush a folder costs one warning line per run, never a failed backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/frame/flush_warning.h"
#include "engine/frame/language.h"
#include "engine/platform/final_name.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace ae::platform {
namespace {
namespace fs = std::filesystem;

TEST(FinalName, PutInPlaceReplacesTheOldFileAndLeavesNoTemporary) {
  test::TempDir tmp;
  test::write_file(tmp / "state.json", "the old state, longer than the new one");
  LocalFile file(tmp / "state.json.tmp", LocalFile::Mode::create_new);
  file.write("new", 3);
  put_in_place(std::move(file), tmp / "state.json");
  EXPECT_EQ(test::read_file(tmp / "state.json"), "new");
  EXPECT_FALSE(fs::exists(tmp / "state.json.tmp"));
}

TEST(FinalName, CreatingFoldersDurablyMakesEveryMissingOne) {
  test::TempDir tmp;
  EXPECT_TRUE(create_directories_durably(tmp / "DCIM" / "100APPLE"));
  EXPECT_TRUE(fs::is_directory(tmp / "DCIM" / "100APPLE"));
  EXPECT_FALSE(create_directories_durably(tmp / "DCIM" / "100APPLE"));
}

#ifndef _WIN32
// /proc answers a folder flush with EINVAL, as some network shares and FAT drives do.
TEST(FinalName, AFolderThatCannotBeFlushedWarnsOncePerRun) {
  set_language("en");
  ASSERT_TRUE(try_flush_folder("/proc")) << "this test needs a folder that refuses to be flushed";
  EXPECT_FALSE(try_flush_folder(fs::temp_directory_path()));
  test::ChannelCapture capture;
  forget_folder_flush_warning();
  flush_folder("/proc");
  flush_folder("/proc");
  flush_folder("/sys");
  const std::string line =
      "   ⚠ This destination cannot flush folders to the disk (/proc: Invalid argument). Going on, but names given "
      "just before a power cut may be lost (the next backup fetches them again)\n";
  EXPECT_EQ(capture.text(), line);
  forget_folder_flush_warning();  // the next run
  flush_folder("/proc");
  EXPECT_EQ(capture.text(), line + line);
  set_language("ja");
}
#endif

}  // namespace
}  // namespace ae::platform
