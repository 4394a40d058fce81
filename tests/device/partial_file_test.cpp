// Where a download resumes its partial file: from the flushed mark that the stream keeps, never
// beyond the partial file's length; without a mark that reads, before the pages of zeros at its
// end; from the start when the size file names another phone file.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/device/partial_file.h"
#include "engine/platform/local_file.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::pattern_bytes;
using test::read_file;
using test::write_file;

constexpr std::uint64_t PAGE = 4096;

TEST(PartialFile, ResumeOffsetFollowsTheFlushedMark) {
  const std::uint64_t size = 40 * PAGE;
  const std::string phone = pattern_bytes(size, 5);
  // Ten pages of the phone's file, a hole of four where the system had not written its pages back,
  // then ten more: the end of the file holds data, so only the mark tells the hole.
  const std::string holed = phone.substr(0, 10 * PAGE) + std::string(4 * PAGE, '\0') + phone.substr(14 * PAGE, 10 * PAGE);
  const std::string zero_tail = phone.substr(0, 12 * PAGE) + std::string(3 * PAGE, '\0');
  struct Case {
    const char* name;
    std::string part;
    std::optional<std::string> mark;
    std::string size_file;
    std::uint64_t expected;
  };
  const std::string stamp = std::to_string(size);
  const Case cases[] = {
      {"mark before the hole", holed, "40960", stamp, 10 * PAGE},
      {"mark beyond the partial file", phone.substr(0, 6 * PAGE), "40960", stamp, 6 * PAGE},
      {"mark at the start", holed, "0", stamp, 0},
      {"no mark: the zeros at the end go", zero_tail, std::nullopt, stamp, 12 * PAGE},
      {"mark that does not read: as without one", zero_tail, "4096x", stamp, 12 * PAGE},
      {"empty mark: as without one", zero_tail, "", stamp, 12 * PAGE},
      {"size file of another phone file", holed, "40960", std::to_string(size + 1), 0},
      {"partial longer than the phone file", phone + "more", "40960", stamp, 0},
  };
  for (const Case& c : cases) {
    test::TempDir tmp;
    const fs::path part = tmp / "IMG_0001.MOV.part";
    write_file(part, c.part);
    write_file(size_file_path(part), c.size_file);
    if (c.mark) write_file(flushed_mark_path(part), *c.mark);
    EXPECT_EQ(resume_offset(part, FileStamp{size, std::nullopt}), c.expected) << c.name;
  }
}

// The stream flushes its partial file and moves the mark once a whole stretch is past it, to the
// end of the confirmed bytes (those before the last chunk); a fresh start takes the mark away.
TEST(PartialFile, TheMarkMovesEveryStretchAndGoesWithAFreshStart) {
  test::TempDir tmp;
  const fs::path part = tmp / "IMG_0001.MOV.part";
  const auto mark = [&]() -> std::optional<std::string> {
    if (!fs::exists(flushed_mark_path(part))) return std::nullopt;
    return read_file(flushed_mark_path(part));
  };
  constexpr std::uint64_t CHUNK = 4 * 1048576;
  {
    platform::LocalFile file(part, platform::LocalFile::Mode::truncate);
    file.write("data", 4);
    FlushedMark marks(file, 0);
    marks.after_chunk(CHUNK, FLUSH_EVERY);
    EXPECT_EQ(mark(), std::nullopt);
    marks.after_chunk(CHUNK, FLUSH_EVERY + CHUNK);
    EXPECT_EQ(mark(), std::to_string(FLUSH_EVERY));
    marks.after_chunk(CHUNK, 2 * FLUSH_EVERY);
    EXPECT_EQ(mark(), std::to_string(FLUSH_EVERY));
    marks.after_chunk(CHUNK, 2 * FLUSH_EVERY + CHUNK);
    EXPECT_EQ(mark(), std::to_string(2 * FLUSH_EVERY));
    file.close();
  }
  EXPECT_FALSE(fs::exists(tmp / "IMG_0001.MOV.part.flushed.tmp"));
  {
    // Resumed at an offset, a stretch counts from there.
    platform::LocalFile file(part, platform::LocalFile::Mode::append);
    FlushedMark marks(file, 3 * FLUSH_EVERY);
    marks.after_chunk(CHUNK, 4 * FLUSH_EVERY);
    EXPECT_EQ(mark(), std::to_string(2 * FLUSH_EVERY));
    marks.after_chunk(CHUNK, 4 * FLUSH_EVERY + CHUNK);
    EXPECT_EQ(mark(), std::to_string(4 * FLUSH_EVERY));
    file.close();
  }
  start_afresh(part, FileStamp{123, std::nullopt});
  EXPECT_EQ(mark(), std::nullopt);
  EXPECT_EQ(read_file(size_file_path(part)), "123");
  write_file(flushed_mark_path(part), "4096");
  remove_resume_files(part);
  EXPECT_FALSE(fs::exists(flushed_mark_path(part)));
  EXPECT_FALSE(fs::exists(size_file_path(part)));
  EXPECT_TRUE(fs::exists(part));
}

TEST(PartialFile, ResumeFilesAreToldFromPhoneFiles) {
  for (const char* name : {"IMG_0001.MOV.part", "IMG_0001.MOV.part.size", "IMG_0001.MOV.part.flushed",
                           "IMG_0001.MOV.part.flushed.tmp"})
    EXPECT_TRUE(is_resume_file(name)) << name;
  for (const char* name : {"IMG_0001.MOV", "IMG_0001.size", "party.JPG", "IMG_0001.flushed"})
    EXPECT_FALSE(is_resume_file(name)) << name;
}

}  // namespace
}  // namespace ae
