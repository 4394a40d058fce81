// The platform layer under the guards: link kinds, link counts, file identity and path forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/links.h"
#include "engine/platform/path_forms.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"

namespace ae::platform {
namespace {
namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// The decision needs only two numbers and no file, so the Windows rules can be checked on any
// platform. Without the reparse attribute the tag is ignored. With it, a mount point tag on a
// directory is a junction, and a symlink tag or a zero tag is a symbolic link.
TEST(LinkKind, DecidedByAttributesAndReparseTag) {
  constexpr std::uint32_t DIR = ATTR_DIRECTORY, REPARSE = ATTR_REPARSE_POINT;
  // Tags of reparse points that are not links: they must come out as none, or the files and
  // folders carrying them would be taken for links.
  constexpr std::uint32_t TAG_CLOUD = 0x9000001A, TAG_DEDUP = 0x80000013, TAG_APPEXECLINK = 0x8000001B;
  struct Case {
    std::uint32_t attributes, tag;
    LinkKind expected;
  };
  const std::vector<Case> cases = {
      {0, 0, LinkKind::none},
      {DIR, TAG_MOUNT_POINT, LinkKind::none},  // no reparse point: the tag means nothing
      {REPARSE | DIR, TAG_MOUNT_POINT, LinkKind::junction},
      {REPARSE, TAG_MOUNT_POINT, LinkKind::none},  // a junction is always a directory
      {REPARSE, TAG_SYMLINK, LinkKind::symlink},
      {REPARSE | DIR, TAG_SYMLINK, LinkKind::symlink},
      {REPARSE | DIR, 0, LinkKind::symlink},  // how Wine shows a host's symbolic link
      {REPARSE, 0, LinkKind::symlink},
      {REPARSE, TAG_CLOUD, LinkKind::none},
      {REPARSE | DIR, TAG_CLOUD, LinkKind::none},
      {REPARSE, TAG_DEDUP, LinkKind::none},
      {REPARSE, TAG_APPEXECLINK, LinkKind::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(link_kind(c.attributes, c.tag), c.expected) << std::hex << c.attributes << " " << c.tag;
}

// The result has three forms: a status for an existing name, nothing with a clear error code for a
// missing one, and nothing with the code set when the query itself failed. A caller has to look at
// the code before it treats an empty result as a free name.
TEST(NameStatus, CountsHardLinks) {
  TempDir tmp;
  write_file(tmp / "a", "x");
  fs::create_hard_link(tmp / "a", tmp / "b");
  std::error_code ec;

  // Asked through the second name: both names lead to one file record, so either reports the count
  // of 2.
  const auto file = name_status(tmp / "b", ec);
  ASSERT_TRUE(file) << ec.message();
  EXPECT_EQ(file->link, LinkKind::none);
  EXPECT_EQ(file->link_count, 2u);

  EXPECT_FALSE(name_status(tmp / "missing", ec));
  EXPECT_FALSE(ec);
  // Windows reports a name below a file as not found, not as an error of its own.
#ifndef _WIN32
  EXPECT_FALSE(name_status(tmp / "a" / "below", ec));
  EXPECT_TRUE(ec);
#endif
}

TEST(NameStatus, JudgesALinkItselfNotItsTarget) {
  SKIP_WITHOUT_LINKS();
  TempDir tmp;
  write_file(tmp / "a", "x");
  // Raises the target's count to 2, so that the 1 expected below can only come from the link's own
  // record.
  fs::create_hard_link(tmp / "a", tmp / "b");
  fs::create_symlink(tmp / "a", tmp / "link");
  std::error_code ec;
  const auto link = name_status(tmp / "link", ec);
  ASSERT_TRUE(link) << ec.message();
  EXPECT_EQ(link->link, LinkKind::symlink);
  EXPECT_EQ(link->link_count, 1u);  // not the target's two
}

// Identity counts, not content: the copy holds the same byte and is still another file. A missing
// file gives false instead of an exception.
TEST(SameFile, ComparesTheFileRecord) {
  TempDir tmp;
  write_file(tmp / "a", "x");
  fs::create_hard_link(tmp / "a", tmp / "hard");
  fs::copy_file(tmp / "a", tmp / "copy");

  EXPECT_TRUE(same_file(tmp / "a", tmp / "hard"));
  EXPECT_FALSE(same_file(tmp / "a", tmp / "copy"));
  EXPECT_FALSE(same_file(tmp / "a", tmp / "missing"));
}

// Unlike name_status, which judges the link itself, this comparison goes through it.
TEST(SameFile, FollowsALinkToItsTarget) {
  SKIP_WITHOUT_LINKS();
  TempDir tmp;
  write_file(tmp / "a", "x");
  fs::create_symlink(tmp / "a", tmp / "soft");
  EXPECT_TRUE(same_file(tmp / "soft", tmp / "a"));
}

TEST(ResolvedForm, FollowsTheExistingPartAndKeepsTheRest) {
  SKIP_WITHOUT_LINKS();
  TempDir tmp;
  // The temporary folder may itself be reached through a link, so the expected paths start from
  // its canonical form.
  const fs::path real = fs::canonical(tmp.path());
  fs::create_directories(tmp / "target" / "sub");
  fs::create_directory_symlink(tmp / "target", tmp / "link");
  // The link points to itself, so following it would never end.
  fs::create_symlink(tmp / "loop", tmp / "loop");  // cannot be resolved

  EXPECT_EQ(resolved_form(tmp / "link" / "sub"), real / "target" / "sub");
  // Nothing named new exists in the target: the link is followed as far as the disk goes, and the
  // remaining segments are appended as written.
  EXPECT_EQ(resolved_form(tmp / "link" / "new" / "x.jpg"), real / "target" / "new" / "x.jpg");
  // The missing folder and the dots after it cancel out, which leads back to the target before sub
  // is added.
  EXPECT_EQ(resolved_form(tmp / "link" / "new" / ".." / "sub"), real / "target" / "sub");
  // A part that cannot be resolved keeps its written name below the resolved parent, and nothing
  // is thrown.
  EXPECT_EQ(resolved_form(tmp / "loop" / "x"), real / "loop" / "x");
}

// A folder lies under itself, and a shared beginning is not enough: photos2 starts with photos but
// is a different segment. On Windows, letter case and the direction of the slashes do not matter;
// elsewhere case does. The test creates none of these paths.
TEST(LiesUnder, ComparesWholeSegments) {
  struct Case {
    std::string path, root;
    bool expected;
  };
  const std::vector<Case> cases = {
#ifdef _WIN32
      {"C:\\Photos\\Trip", "c:/photos", true},
      {"C:\\Photos", "C:\\Photos", true},
      {"C:\\Photos2", "C:\\Photos", false},
      {"D:\\Photos", "C:\\Photos", false},  // another drive
      {"\\\\server\\share\\a", "\\\\server\\share", true},
      {"\\\\server\\other\\a", "\\\\server\\share", false},
      {"Photos\\Trip", "C:\\Photos", false},
#else
      {"/photos/trip", "/photos", true},
      {"/photos", "/photos", true},
      {"/photos2", "/photos", false},  // a longer name, not a folder below
      {"/photos", "/photos/trip", false},
      {"/Photos/trip", "/photos", false},
      {"/anything", "/", true},
      {"photos/trip", "/photos", false},  // relative against absolute
#endif
  };
  for (const Case& c : cases)
    EXPECT_EQ(lies_under(c.path, c.root), c.expected) << c.path << " under " << c.root;
}

// Empty and single-dot segments drop out and x/.. cancels, so /out//trip/./x/../day against /out/
// leaves trip/day. A path outside the root climbs with one pair of dots per level: / against
// /out/a gives ../.. in full. Only where no relative path can exist, as between two drives, is the
// result empty.
TEST(RelativeForm, WorkedOutFromTheWrittenSegments) {
  struct Case {
    std::string path, root;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
#ifdef _WIN32
      {"C:\\Out\\Trip\\Day", "c:/out", "Trip\\Day"},
      {"C:\\Out", "C:\\Out\\", "."},
      {"C:\\Other", "C:\\Out", "..\\Other"},
      {"D:\\Out\\Trip", "C:\\Out", std::nullopt},  // another drive
      {"\\\\server\\share\\a", "\\\\server\\share", "a"},
#else
      {"/out/trip/day", "/out", "trip/day"},
      {"/out//trip/./x/../day", "/out/", "trip/day"},
      {"/out", "/out", "."},
      {"/other/a", "/out", "../other/a"},
      {"/outer", "/out", "../outer"},  // a longer name is no folder below
      {"/", "/out/a", "../.."},
#endif
  };
  for (const Case& c : cases) {
    const std::optional<fs::path> got = relative_form(c.path, c.root);
    // Stops the test on a mismatch, so the expected value is never read below when there is none.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.path << " against " << c.root;
    if (got) {
      // Compared as text, because comparing paths would let a doubled separator pass as equal.
      EXPECT_EQ(got->string(), *c.expected) << c.path << " against " << c.root;
    }
  }
}

// The alias leads out of the root on disk, but the answer has to keep its written name, so that
// the file still counts as lying inside the output.
TEST(RelativeForm, DoesNotFollowALinkInsideTheRoot) {
  SKIP_WITHOUT_LINKS();
  const TempDir tmp;
  fs::create_directories(tmp / "out");
  fs::create_directories(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "out" / "alias");
  // std::filesystem::relative would give "../elsewhere/x" here.
  EXPECT_EQ(relative_form(tmp / "out" / "alias" / "x", tmp / "out"), fs::path("alias/x"));
}

}  // namespace
}  // namespace ae::platform
