// Link tests and the drop of a link before a fixed-name file is written, on real links.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/link_guards.h"
#include "engine/frame/language.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(IsLinkish, JudgesTheNameItselfWithoutFollowing) {
  SKIP_WITHOUT_LINKS();
  TempDir tmp;
  write_file(tmp / "file", "x");
  fs::create_directory(tmp / "dir");
  fs::create_symlink(tmp / "file", tmp / "file_link");
  fs::create_directory_symlink(tmp / "dir", tmp / "dir_link");
  fs::create_symlink(tmp / "gone", tmp / "dangling");

  const std::vector<std::pair<std::string, bool>> cases = {
      {"file", false},     {"dir", false},     {"missing", false}, {"file/below", false},  // unreadable status
      {"file_link", true}, {"dir_link", true}, {"dangling", true},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_linkish(tmp / name), expected) << name;
}

// base/link -> base/real; the root base/link/root is reached through it and holds
// alias -> base/real/root/a. The base is free of links itself.
class LinkishAncestor : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_LINKS();
    fs::create_directories(base / "real" / "root" / "a" / "b");
    fs::create_directory_symlink(base / "real", link);
    fs::create_directory_symlink(base / "real" / "root" / "a", base / "real" / "root" / "alias");
  }
  TempDir tmp;
  const fs::path base = fs::canonical(tmp.path());
  const fs::path link = base / "link";
  const fs::path root = link / "root";
};

TEST_F(LinkishAncestor, WalksUpToButNeverTestsItsStop) {
  struct Case {
    fs::path path, stop;
    bool expected;
  };
  const std::vector<Case> cases = {
      {root / "a" / "b", root, false},                  // the link lies above the stop
      {root / "a" / "b", {}, true},                     // without a stop the walk reaches it
      {root, root, false},                              // the stop itself
      {link, link, false},                              // the stop is never tested, even when it is a link
      {link, {}, true},
      {root / "a" / "b", link / "." / "x" / ".." / "root" / "", false},  // a stop written another way
      {root / "alias" / "new", root, true},             // a link between the stop and the path
      {root / "alias", root, true},                     // the path itself comes first
      {root / "a", base / "elsewhere", true},           // not below the stop: up to the top
      {base / "real" / "root" / "a", base / "elsewhere", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(has_linkish_ancestor(c.path, c.stop), c.expected) << c.path << " stop " << c.stop;
}

class DropLinkBeforeWrite : public ::testing::Test {
 protected:
  ~DropLinkBeforeWrite() override { set_language_default(); }
  TempDir tmp;
};

TEST_F(DropLinkBeforeWrite, LeavesAMissingNameAndASingleFile) {
  EXPECT_NO_THROW(_drop_link_before_write(tmp / "report.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "report.txt")));

  write_file(tmp / "single.txt", "old");
  _drop_link_before_write(tmp / "single.txt");
  EXPECT_EQ(read_file(tmp / "single.txt"), "old");
}

TEST_F(DropLinkBeforeWrite, RemovesOnlyTheNameOfAHardLinkedFile) {
  write_file(tmp / "photo.jpg", "the photo");
  fs::create_hard_link(tmp / "photo.jpg", tmp / "report.txt");
  _drop_link_before_write(tmp / "report.txt");
  EXPECT_FALSE(fs::exists(tmp / "report.txt"));
  EXPECT_EQ(read_file(tmp / "photo.jpg"), "the photo");
  EXPECT_EQ(fs::hard_link_count(tmp / "photo.jpg"), 1u);
}

TEST_F(DropLinkBeforeWrite, RemovesALinkAndLeavesItsTarget) {
  SKIP_WITHOUT_LINKS();
  write_file(tmp / "elsewhere" / "target.txt", "keep me");
  fs::create_symlink(tmp / "elsewhere" / "target.txt", tmp / "report.txt");
  fs::create_symlink(tmp / "gone", tmp / "dangling.txt");

  _drop_link_before_write(tmp / "report.txt");
  _drop_link_before_write(tmp / "dangling.txt");

  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "report.txt")));
  EXPECT_EQ(read_file(tmp / "elsewhere" / "target.txt"), "keep me");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dangling.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "gone")));
}

TEST_F(DropLinkBeforeWrite, RefusesALinkToAFolderInTheRunsLanguage) {
  SKIP_WITHOUT_LINKS();
  write_file(tmp / "folder" / "inside.txt", "keep me");
  const fs::path link = tmp / "report.txt";
  fs::create_directory_symlink(tmp / "folder", link);

  const std::vector<std::pair<std::string, std::string>> languages = {
      {"ja", "リンクのため書き込みを拒否しました: "},
      {"en", "refused to write through a link: "},
  };
  for (const auto& [lang, text] : languages) {
    set_language(lang);
    try {
      _drop_link_before_write(link);
      ADD_FAILURE() << "no error in " << lang;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::file_exists) << lang;
      EXPECT_EQ(std::string(e.what()), text + link.string()) << lang;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(tmp / "folder" / "inside.txt"), "keep me");
  }
}

// Windows reports a name below a file as not found, not as an error of its own.
#ifndef _WIN32
TEST_F(DropLinkBeforeWrite, PassesOnAStatusErrorOtherThanAMissingName) {
  write_file(tmp / "file", "x");
  try {
    _drop_link_before_write(tmp / "file" / "below");
    ADD_FAILURE() << "no error";
  } catch (const fs::filesystem_error& e) {
    EXPECT_EQ(e.code(), std::errc::not_a_directory);
  }
}
#endif

}  // namespace
}  // namespace ae
