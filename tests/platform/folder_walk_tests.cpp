// Listing and walking folders: every entry once, relative to the root, and never into a link.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/platform/folder_walk.h"
#include "engine/platform/links.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"

namespace ae::platform {
namespace {
namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// Collects a walk into a map so that it can be compared whole, whatever order the entries come in.
// The map alone would hide a repeated entry, so a failed emplace is reported as a test failure.
// generic_string gives "/" on every platform, which lets the expected keys be written once.
std::map<std::string, EntryKind> walk(const fs::path& root) {
  std::map<std::string, EntryKind> seen;
  walk_folder(root, [&](const fs::path& rel, EntryKind kind) {
    EXPECT_TRUE(seen.emplace(rel.generic_string(), kind).second) << "visited twice: " << rel.generic_string();
  });
  return seen;
}

TEST(EntryKind, AnyReparsePointIsALinkWhateverItsTag) {
  // The attributes are bit flags, and the reparse bit outweighs the directory bit: REPARSE | DIR
  // is a link, not a folder, which is what keeps a walk from descending into it. Other bits, such
  // as hidden or archive, change nothing.
  constexpr std::uint32_t DIR = ATTR_DIRECTORY, REPARSE = ATTR_REPARSE_POINT;
  const std::pair<std::uint32_t, EntryKind> cases[] = {
      {0, EntryKind::file},           {0x20 /* archive */, EntryKind::file},
      {DIR, EntryKind::folder},       {DIR | 0x2 /* hidden */, EntryKind::folder},
      {REPARSE | DIR, EntryKind::link}, {REPARSE, EntryKind::link},
  };
  for (const auto& [attributes, kind] : cases) EXPECT_EQ(entry_kind(attributes), kind) << std::hex << attributes;
}

TEST(FolderWalk, VisitsEveryEntryRelativeToTheRoot) {
  TempDir tmp;
  write_file(tmp / "a.jpg", "1");
  write_file(tmp / "Album" / "b.jpg", "2");
  write_file(tmp / "Album" / "Inner" / "c.mov", "3");
  fs::create_directories(tmp / "Empty");
  // The comparison is exact: the empty folder must be listed, and the root itself must not appear.
  const std::map<std::string, EntryKind> want = {
      {"a.jpg", EntryKind::file},           {"Album", EntryKind::folder},          {"Album/b.jpg", EntryKind::file},
      {"Album/Inner", EntryKind::folder},   {"Album/Inner/c.mov", EntryKind::file}, {"Empty", EntryKind::folder},
  };
  EXPECT_EQ(walk(tmp.path()), want);
}

TEST(FolderWalk, ReachesPathsLongerThan260Characters) {
  TempDir tmp;
  fs::path deep = tmp.path();
  std::string rel;
  // Eight segments of 40 letters with their separators add 328 characters to the temporary
  // folder's path, which is past the limit wherever that folder lies. rel is built alongside and
  // ends in "/", so the file name can be appended directly.
  for (int i = 0; i < 8; ++i) {
    const std::string segment = std::string(40, static_cast<char>('a' + i));
    deep /= segment;
    rel += segment + "/";
  }
  ASSERT_GT(deep.native().size(), 300u);
  fs::create_directories(deep);
  write_file(deep / "IMG_0001.JPG", "deep");
  const auto seen = walk(tmp.path());
  // Eight folders, one inside the other, and the one file.
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen.count(rel + "IMG_0001.JPG"), 1u);
}

TEST(FolderWalk, NeverEntersALinkAndSurvivesALoop) {
  SKIP_WITHOUT_LINKS();
  TempDir tmp;
  TempDir outside;
  write_file(outside / "secret.jpg", "x");
  write_file(tmp / "Album" / "a.jpg", "1");
  // One link leads out of the tree and the other back to its root. Following the first would list
  // secret.jpg under Album/away, and following the second would repeat the tree inside itself.
  fs::create_directory_symlink(outside.path(), tmp / "Album" / "away");
  fs::create_directory_symlink(tmp.path(), tmp / "Album" / "loop");
  // Links are still reported as entries, with their own kind, so a caller can decide what to do
  // with them.
  const std::map<std::string, EntryKind> want = {
      {"Album", EntryKind::folder},
      {"Album/a.jpg", EntryKind::file},
      {"Album/away", EntryKind::link},
      {"Album/loop", EntryKind::link},
  };
  EXPECT_EQ(walk(tmp.path()), want);
}

TEST(FolderWalk, AMissingFolderThrows) {
  TempDir tmp;
  EXPECT_THROW(list_folder(tmp / "missing"), fs::filesystem_error);
  // A missing root must not look like an empty folder, which would also end without a single
  // callback.
  EXPECT_THROW(walk_folder(tmp / "missing", [](const fs::path&, EntryKind) {}), fs::filesystem_error);
}

}  // namespace
}  // namespace ae::platform
