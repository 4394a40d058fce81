// Confinement of untrusted relative paths to the cache and the output root.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/platform/paths.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

// An output root with its default cache inside, and a folder outside both.
class Confinement : public ::testing::Test {
 protected:
  Confinement() {
    fs::create_directories(cache);
    fs::create_directories(outside);
  }
  TempDir tmp;
  const fs::path root = tmp / "out";
  const fs::path cache = root / "_cache_DCIM";
  const fs::path outside = tmp / "outside";
};

TEST_F(Confinement, CacheRefusesMalformedAssetPaths) {
  const std::vector<std::string> hostile = {
      "",
      "/DCIM/100APPLE/IMG_0001.HEIC",           // leading separator
      "DCIM/100APPLE/",                         // trailing separator
      "DCIM//IMG_0001.HEIC",                    // doubled separator
      "DCIM\\100APPLE\\IMG_0001.HEIC",          // backslash
      "./DCIM/IMG_0001.HEIC",                   // "." at the start
      "DCIM/./IMG_0001.HEIC",                   // "." inside
      "DCIM/100APPLE/..",                       // ".." at the end
      "DCIM/../DCIM/IMG_0001.HEIC",             // climbs and stays inside: still refused
      "../outside/IMG_0001.HEIC",               // climbs out
      "../../../../../../../../../etc/passwd",  // climbs to the top
      "/",
      ".",
      "..",
      std::string("DCIM/IMG\0_0001.HEIC", 19),  // a NUL would cut the name short
      // Names that Windows reads as something else: the cache must stay portable.
      "DCIM/100APPLE/IMG_0001.HEIC:secret",     // an alternate data stream of another file
      "DCIM/100APPLE/:x",
      "DCIM/100APPLE/CON.JPG",                  // reserved device names, with or without extension
      "DCIM/100APPLE/lpt1",
      "DCIM/100APPLE/Com9.tar.gz",
      "DCIM/AUX/IMG_0001.HEIC",
      "DCIM/nul.",
      "DCIM/100APPLE/IMG_0001.HEIC.",           // trailing dot or space: Windows drops them
      "DCIM/100APPLE./IMG_0001.HEIC",
      "DCIM/100APPLE/IMG_0001.HEIC ",
      "DCIM/100APPLE /IMG_0001.HEIC",
  };
  for (const std::string& rel : hostile) EXPECT_EQ(safe_cache_path(cache, rel), std::nullopt) << rel;
}

TEST_F(Confinement, CacheAcceptsAssetPathsAsTheirSegments) {
  EXPECT_EQ(safe_cache_path(cache, "DCIM/100APPLE/IMG_0001.HEIC"), cache / "DCIM" / "100APPLE" / "IMG_0001.HEIC");
  // Names that merely begin with dots are names like any other.
  EXPECT_EQ(safe_cache_path(cache, "DCIM/.IMG_0001.AAE"), cache / "DCIM" / ".IMG_0001.AAE");
  EXPECT_EQ(safe_cache_path(cache, "..IMG"), cache / "..IMG");
  // Names that merely resemble a device name, or begin with a space, are names too.
  for (const char* name : {"CONSOLE.JPG", "LPT10.JPG", "xNUL", " IMG_0001.JPG", "COM.JPG"})
    EXPECT_EQ(safe_cache_path(cache, std::string("DCIM/") + name), cache / "DCIM" / name) << name;
  // The cache written in a roundabout way still gives the plain absolute result.
  EXPECT_EQ(safe_cache_path(root / "." / "x" / ".." / "_cache_DCIM", "DCIM/a.jpg"), cache / "DCIM" / "a.jpg");
}

TEST_F(Confinement, LinkInsideTheCacheThatLeadsOutIsRefused) {
  SKIP_WITHOUT_LINKS();
  fs::create_directory_symlink(outside, cache / "DCIM");
  test::write_file(outside / "secret.jpg", "x");
  fs::create_directories(cache / "own");
  fs::create_symlink(outside / "secret.jpg", cache / "own" / "a.jpg");

  EXPECT_EQ(safe_cache_path(cache, "DCIM"), std::nullopt);
  EXPECT_EQ(safe_cache_path(cache, "DCIM/100APPLE/IMG_0001.HEIC"), std::nullopt);
  EXPECT_EQ(safe_cache_path(cache, "own/a.jpg"), std::nullopt);
  EXPECT_EQ(safe_under_root(root, "_cache_DCIM/DCIM/x"), std::nullopt);
  // A link that stays inside the cache keeps its lexical path.
  fs::create_directory_symlink(cache / "own", cache / "alias");
  EXPECT_EQ(safe_cache_path(cache, "alias/new.jpg"), cache / "alias" / "new.jpg");
}

// One guard for many files, as placement keeps it: what it remembers of a folder never lets a
// file that is itself a link out, nor a link-free file in a folder that leads out.
TEST_F(Confinement, AGuardKeptForManyFilesJudgesEachLikeTheOneShotGuard) {
  SKIP_WITHOUT_LINKS();
  test::write_file(cache / "own" / "a.jpg", "a");
  test::write_file(outside / "secret.jpg", "x");
  fs::create_symlink(outside / "secret.jpg", cache / "own" / "b.jpg");
  fs::create_symlink(cache / "own" / "a.jpg", cache / "own" / "c.jpg");
  fs::create_directory_symlink(outside, cache / "DCIM");
  CacheGuard guard(cache);
  for (const std::string rel : {"own/a.jpg", "own/b.jpg", "own/c.jpg", "own/missing.jpg", "DCIM/x.jpg",
                                "DCIM/secret.jpg", "own/a.jpg", "own/b.jpg", "../outside/secret.jpg"})
    EXPECT_EQ(guard.path(rel), safe_cache_path(cache, rel)) << rel;
  EXPECT_EQ(guard.path("own/b.jpg"), std::nullopt);
  EXPECT_EQ(guard.path("DCIM/x.jpg"), std::nullopt);
  EXPECT_EQ(guard.path("own/c.jpg"), cache / "own" / "c.jpg");
}

TEST_F(Confinement, CacheThatIsItselfALinkIsAccepted) {
  SKIP_WITHOUT_LINKS();
  const fs::path linked_cache = tmp / "cache_link";
  fs::create_directory_symlink(outside, linked_cache);
  EXPECT_EQ(safe_cache_path(linked_cache, "DCIM/100APPLE/IMG_0001.HEIC"),
            linked_cache / "DCIM" / "100APPLE" / "IMG_0001.HEIC");
}

TEST_F(Confinement, UnderRootSettlesRelativePathsLexically) {
  struct Case {
    std::string rel;
    std::optional<fs::path> expected;  // relative to the root
  };
  const std::vector<Case> cases = {
      {"Album", fs::path("Album")},
      {"Trips/2024/Kyoto", fs::path("Trips") / "2024" / "Kyoto"},
      {"a/../b", fs::path("b")},          // climbs and stays inside
      {"a//b/./c/", fs::path("a") / "b" / "c"},
      {".", fs::path()},                  // the root itself
      {"x/..", fs::path()},
      {"a\\b", fs::path("a\\b")},         // a separator on Windows, part of the name elsewhere
      {"", std::nullopt},
      {"/etc", std::nullopt},             // absolute
      {"/", std::nullopt},
      {"..", std::nullopt},
      {"a/../../outside", std::nullopt},  // climbs out
      {"../out2/x", std::nullopt},        // a sibling whose name begins with the root's
      {std::string("a\0b", 3), std::nullopt},
#ifdef _WIN32
      {"C:\\Windows", std::nullopt},      // drive
      {"C:name", std::nullopt},           // drive-relative
      {"\\\\server\\share\\x", std::nullopt},
      {"//server/share/x", std::nullopt},
      {"\\x", std::nullopt},              // rooted
#endif
  };
  for (const Case& c : cases) {
    const std::optional<fs::path> got = safe_under_root(root, c.rel);
    if (c.expected)
      EXPECT_EQ(got, c.expected->empty() ? root : root / *c.expected) << c.rel;
    else
      EXPECT_EQ(got, std::nullopt) << c.rel;
  }
  // An absolute path is refused even when it names a place inside the root.
  EXPECT_EQ(safe_under_root(root, platform::utf8(root / "Album")), std::nullopt);
}

TEST_F(Confinement, ManagedPathRefusesLinksBetweenRootAndTarget) {
  SKIP_WITHOUT_LINKS();
  fs::create_directories(root / "real" / "sub");
  fs::create_directory_symlink(root / "real", root / "alias");  // leads back into the root

  EXPECT_EQ(safe_under_root(root, "alias/sub"), root / "alias" / "sub");  // containment alone lets it by
  EXPECT_EQ(safe_managed_path(root, "alias/sub"), std::nullopt);
  EXPECT_EQ(safe_managed_path(root, "alias"), std::nullopt);
  EXPECT_EQ(safe_managed_path(root, "alias/sub/../.."), root);  // settled lexically: no link left
  EXPECT_EQ(safe_managed_path(root, "real/sub/new"), root / "real" / "sub" / "new");
  EXPECT_EQ(safe_managed_path(root, "../out2"), std::nullopt);
}

TEST_F(Confinement, ManagedPathAcceptsALinkedRoot) {
  SKIP_WITHOUT_LINKS();
  fs::create_directories(root / "real");
  const fs::path linked_root = tmp / "root_link";
  fs::create_directory_symlink(root, linked_root);
  const fs::path via = tmp / "via";
  fs::create_directory_symlink(tmp.path(), via);

  EXPECT_EQ(safe_managed_path(linked_root, "real/new"), linked_root / "real" / "new");
  EXPECT_EQ(safe_managed_path(linked_root, "."), linked_root);
  EXPECT_EQ(safe_managed_path(via / "out", "real"), via / "out" / "real");  // root reached through a link
}

TEST(PathKey, WrittenFormsOfOnePathGiveOneKey) {
#ifdef _WIN32
  const std::vector<std::string> forms = {"C:\\Photos\\Trip", "c:/photos/trip", "C:\\PHOTOS\\.\\x\\..\\Trip\\",
                                          "C:/Photos//Trip"};
#else
  const std::vector<std::string> forms = {"/photos/trip", "/photos/./x/../trip/", "//photos//trip", "/../photos/trip"};
#endif
  for (const std::string& form : forms) EXPECT_EQ(_pkey(platform::from_utf8(form)), _pkey(platform::from_utf8(forms[0]))) << form;
  EXPECT_EQ(_pkey("relative/name"), _pkey(fs::current_path() / "relative" / "name"));
#ifndef _WIN32
  EXPECT_EQ(_pkey("/photos/./trip"), "/photos/trip");
  EXPECT_NE(_pkey("/Photos/Trip"), _pkey("/photos/trip"));  // letter case matters here
#endif
}

}  // namespace
}  // namespace ae
