// place: names, collisions, links in the way and the copy fallback, on a real file system.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup/place.h"
#include "engine/frame/language.h"
#include "engine/platform/links.h"
#include "tests/backup/placement_fixture.h"
#include "tests/support/links_here.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::names_in;
using test::read_file;
using test::write_file;

// Files are placed from `src` into `album`. gtest builds a new fixture for each test, so `src`
// starts with its cache name as its only hard link, and the link counts checked below start from
// 1.
class Place : public test::PlacementTest {
 protected:
  // The nine bytes "photo one" matter: the relink test caches the same text under another path and
  // compares it with a text of equal length.
  const fs::path src = cached("DCIM/100APPLE/IMG_0001.HEIC", "photo one");
  const fs::path album = out / "Trips" / "Kyoto";
};

// The second call finds the target name already holding this very file and returns that path. It
// must neither fail because the name is taken nor move on to a collision name.
TEST_F(Place, TheSameAssetTwiceGivesTheSamePathAndChangesNothing) {
  const std::optional<fs::path> first = place(src, album, "100APPLE", "20240102_030405_", out);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, album / "20240102_030405_IMG_0001.HEIC");
  EXPECT_TRUE(platform::same_file(*first, src));

  EXPECT_EQ(place(src, album, "100APPLE", "20240102_030405_", out), first);
  EXPECT_EQ(names_in(album), std::set<std::string>{"20240102_030405_IMG_0001.HEIC"});
  // One link is the cache name and one the album name. A further name made by the repeated call
  // would raise the count to 3.
  EXPECT_EQ(test::link_count(src), 2u);
  EXPECT_EQ(channels.text(), "");
}

// Three undated names, each tied differently to the file being placed: a hard link to it, an
// unrelated file, and a symlink that leads to it. Placing the dated name may remove the first
// only.
TEST_F(Place, ADatedNameRetiresTheUndatedNameOfTheSameFileOnly) {
  SKIP_WITHOUT_LINKS();
  const fs::path other = cached("DCIM/100APPLE/IMG_0002.HEIC", "photo two");
  const fs::path third = cached("DCIM/100APPLE/IMG_0003.HEIC", "photo three");
  fs::create_directories(album);
  fs::create_hard_link(src, album / "IMG_0001.HEIC");     // left by a run without prefixes
  write_file(album / "IMG_0002.HEIC", "the user's own file");  // a different file under that name
  // Following this link leads to the very file being placed, so file identity alone cannot decide
  // what to retire. The name must also be checked for being a symlink itself.
  fs::create_symlink(third, album / "IMG_0003.HEIC");      // a link the user made

  ASSERT_TRUE(place(src, album, "100APPLE", "20240102_030405_", out));
  ASSERT_TRUE(place(other, album, "100APPLE", "20240102_030406_", out));
  ASSERT_TRUE(place(third, album, "100APPLE", "20240102_030407_", out));

  EXPECT_EQ(names_in(album), (std::set<std::string>{"20240102_030405_IMG_0001.HEIC", "IMG_0002.HEIC",
                                                    "20240102_030406_IMG_0002.HEIC", "IMG_0003.HEIC",
                                                    "20240102_030407_IMG_0003.HEIC"}));
  EXPECT_EQ(read_file(album / "IMG_0002.HEIC"), "the user's own file");
  EXPECT_TRUE(fs::is_symlink(album / "IMG_0003.HEIC"));
  // Cache name plus dated name. The count would be 3 if the undated hard link had stayed beside
  // the dated one.
  EXPECT_EQ(test::link_count(src), 2u);
}

// Retiring works in one direction only. With an empty prefix the target is the undated name
// itself, and a dated name of the same file is left alone, so the folder ends with two names for
// one photo.
TEST_F(Place, WithoutPrefixDatedNamesStayAndTheUndatedOneIsAdded) {
  ASSERT_TRUE(place(src, album, "100APPLE", "20240102_030405_", out));
  ASSERT_TRUE(place(src, album, "100APPLE", "", out));
  EXPECT_EQ(names_in(album), (std::set<std::string>{"20240102_030405_IMG_0001.HEIC", "IMG_0001.HEIC"}));
}

TEST_F(Place, ADifferentFileTakesTheTaggedThenTheNumberedCollisionNames) {
  struct Case {
    std::vector<std::string> taken_by_others;
    std::string expected;
  };
  // Candidates are tried in a fixed order: the plain name, then the name with the tag, then the
  // tag with _2, _3 and so on. In the last case the plain name, the tag, _2 and _3 are taken, so
  // the file lands on _4.
  const std::vector<Case> cases = {
      {{"IMG_0001.HEIC"}, "IMG_0001_100APPLE.HEIC"},
      {{"IMG_0001.HEIC", "IMG_0001_100APPLE.HEIC"}, "IMG_0001_100APPLE_2.HEIC"},
      {{"IMG_0001.HEIC", "IMG_0001_100APPLE.HEIC", "IMG_0001_100APPLE_2.HEIC", "IMG_0001_100APPLE_3.HEIC"},
       "IMG_0001_100APPLE_4.HEIC"},
  };
  for (const Case& c : cases) {
    const fs::path folder = out / "case";
    // The cases share one folder, so it is emptied first. Names left from the case before would
    // shift the expected candidate.
    fs::remove_all(folder);
    // Each file's text contains its own name, so the check at the end of the loop notices a file
    // that was overwritten or swapped with another.
    for (const std::string& name : c.taken_by_others) write_file(folder / name, "another photo " + name);
    const std::optional<fs::path> placed = place(src, folder, "100APPLE", "", out);
    ASSERT_TRUE(placed) << c.expected;
    EXPECT_EQ(placed->filename(), c.expected);
    EXPECT_TRUE(platform::same_file(*placed, src));
    for (const std::string& name : c.taken_by_others)
      EXPECT_EQ(read_file(folder / name), "another photo " + name);
  }
}

// The plain name is taken, the tagged one is free, and _2 already holds this file. The search does
// not look ahead for an existing link, so the file gets a second name in the folder.
TEST_F(Place, TheSearchStopsAtTheFirstFreeOrSameFileName) {
  write_file(album / "IMG_0001.HEIC", "another photo");
  fs::create_hard_link(src, album / "IMG_0001_100APPLE_2.HEIC");
  const std::optional<fs::path> placed = place(src, album, "100APPLE", "", out);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->filename(), "IMG_0001_100APPLE.HEIC");  // free, and before the one holding this file
  // The cache name, the _2 link made above and the new tagged name.
  EXPECT_EQ(test::link_count(src), 3u);
}

// The phone moved a photo (a restore from iCloud keeps it in CPLAssets under its UUID) and the
// backup cached it again: the name that shows the old cached file, byte for byte this photo,
// becomes a link to the new one, and no second name is made. A file of the same bytes that
// nothing else links (the user's own), or one with other bytes, stays and the next name is taken.
TEST_F(Place, TheSamePhotoFromAnEarlierCachePathIsRelinkedInPlace) {
  SKIP_WITHOUT_LINKS();
  // "photo 1ne" is as long as "photo one", so comparing sizes is not enough to tell them apart.
  // `linked_from_cache` decides whether the album name shares its file with the old cached one or
  // is a file of its own with a single link.
  const struct {
    const char* name;
    std::string bytes;
    bool linked_from_cache;
    bool relinked;
  } cases[] = {
      {"moved photo", "photo one", true, true},
      {"other bytes, same size", "photo 1ne", true, false},
      {"the user's copy", "photo one", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the album name from the previous case would still exist and create_hard_link
    // would throw. It also drops that case's link, which would otherwise disturb the count of 1
    // expected below.
    fs::remove_all(out);
    const fs::path moved = cached("PhotoData/CPLAssets/group7/5E1B.HEIC", "photo one");
    // The same path that the fixture filled for `src`. It plays the earlier cache location here,
    // while `moved` is the file being placed.
    const fs::path old_cached = cache / "DCIM/100APPLE/IMG_0001.HEIC";
    write_file(old_cached, c.bytes);
    fs::create_directories(album);
    if (c.linked_from_cache)
      fs::create_hard_link(old_cached, album / "IMG_0001.HEIC");
    else
      write_file(album / "IMG_0001.HEIC", c.bytes);
    // Older than the cached file, so no copy that a placement made either.
    fs::last_write_time(album / "IMG_0001.HEIC", fs::last_write_time(moved) - std::chrono::hours(1));

    // The last argument replaces the cached file's own name, so 5E1B.HEIC is placed as
    // IMG_0001.HEIC. The tag still serves for collisions, which gives IMG_0001_group7.HEIC when
    // the plain name has to stay.
    const std::optional<fs::path> placed = place(moved, album, "group7", "", out, "IMG_0001.HEIC");
    ASSERT_TRUE(placed);
    EXPECT_TRUE(platform::same_file(*placed, moved));
    if (c.relinked) {
      EXPECT_EQ(names_in(album), std::set<std::string>{"IMG_0001.HEIC"});
      // The album name now belongs to the new cached file, so the old one is back to its cache
      // name alone.
      EXPECT_EQ(test::link_count(old_cached), 1u);
    } else {
      EXPECT_EQ(names_in(album), (std::set<std::string>{"IMG_0001.HEIC", "IMG_0001_group7.HEIC"}));
      EXPECT_EQ(read_file(album / "IMG_0001.HEIC"), c.bytes);
    }
    EXPECT_EQ(read_file(old_cached), c.bytes);
  }
}

// The plain name, the tagged name and the numbers 2 to 99 make 1 + 1 + 98 = 100 candidates. When
// other files hold them all, the search ends with an empty result instead of counting on.
TEST_F(Place, NinetyNineCollisionNamesHeldByOtherFilesGiveNothingSilently) {
  write_file(album / "IMG_0001.HEIC", "other");
  write_file(album / "IMG_0001_100APPLE.HEIC", "other");
  for (int i = 2; i <= 99; ++i) write_file(album / ("IMG_0001_100APPLE_" + std::to_string(i) + ".HEIC"), "other");
  EXPECT_EQ(names_in(album).size(), 100u);

  EXPECT_EQ(place(src, album, "100APPLE", "", out), std::nullopt);
  EXPECT_EQ(names_in(album).size(), 100u);  // no candidate numbered 100 or 1
  EXPECT_EQ(test::link_count(src), 1u);
  // A full folder leaves no line in the log, unlike a refused folder, so a caller learns of it
  // from the empty result alone.
  EXPECT_EQ(channels.text(), "");
}

// A dangling link is awkward because fs::exists follows it and reports false, although the name is
// occupied. Opening the name for writing would follow it too and create the missing target outside
// the album.
TEST_F(Place, ADanglingLinkUnderTheTargetNameIsReplacedByACopy) {
  SKIP_WITHOUT_LINKS();
  fs::create_directories(album);
  fs::create_symlink(base / "gone", album / "IMG_0001.HEIC");
  const std::optional<fs::path> placed = place(src, album, "100APPLE", "", out);
  ASSERT_TRUE(placed);
  EXPECT_EQ(*placed, album / "IMG_0001.HEIC");
  EXPECT_FALSE(fs::is_symlink(*placed));
  EXPECT_EQ(read_file(*placed), "photo one");
  EXPECT_FALSE(fs::exists(base / "gone"));  // nothing written through the link
  EXPECT_EQ(names_in(album), std::set<std::string>{"IMG_0001.HEIC"});  // no temporary left
}

// In contrast to a dangling link, one that leads to an existing file counts as a name held by
// another file. Neither the link nor the file behind it is touched.
TEST_F(Place, ALinkToAnotherFileUnderTheTargetNameStaysAndTheNextNameIsTaken) {
  SKIP_WITHOUT_LINKS();
  write_file(base / "elsewhere.HEIC", "not ours");
  fs::create_directories(album);
  fs::create_symlink(base / "elsewhere.HEIC", album / "IMG_0001.HEIC");
  const std::optional<fs::path> placed = place(src, album, "100APPLE", "", out);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->filename(), "IMG_0001_100APPLE.HEIC");
  EXPECT_EQ(read_file(base / "elsewhere.HEIC"), "not ours");
  EXPECT_TRUE(fs::is_symlink(album / "IMG_0001.HEIC"));
}

// Each refused folder is left as it was, with one line naming it as passed, in both languages.
TEST_F(Place, RefusedFoldersLogTheirLineAndWriteNothing) {
  SKIP_WITHOUT_LINKS();
  // Both links lead to a folder inside `out`, so a check that only resolves the path and tests
  // containment would let them pass. They are refused for being links.
  fs::create_directories(out / "real");
  fs::create_directory_symlink(out / "real", out / "through");
  fs::create_directory_symlink(out / "real", out / "alias");
  fs::create_directories(base / "real_root");
  fs::create_directory_symlink(base / "real_root", base / "linked_root");

  // With a root, a path outside it and a link below it share one wording. A root that is itself
  // the linked target has its own, and so does a call without a root. English uses a single link
  // line for the last two.
  const std::string outside_ja = "   ⚠ 保存先の外、またはシンボリックリンク/ジャンクション経由のため書き込みを拒否しました: ";
  const std::string outside_en = "   ⚠ refused to write outside the destination or through a symlink/junction: ";
  const std::string itself_ja = "   ⚠ シンボリックリンク/ジャンクションのため書き込みを拒否しました: ";
  const std::string via_ja = "   ⚠ シンボリックリンク/ジャンクション経由のため書き込みを拒否しました: ";
  const std::string link_en = "   ⚠ refused to write through a symlink/junction: ";
  struct Case {
    std::string what;
    fs::path dst;
    // Without a root there is nothing to be confined to, so only links in the way can cause a
    // refusal.
    std::optional<fs::path> root;
    std::string ja, en;
  };
  const std::vector<Case> cases = {
      {"outside the root", base / "elsewhere", out, outside_ja, outside_en},
      {"climbing out", out / ".." / "elsewhere", out, outside_ja, outside_en},
      {"through a link", out / "through" / "album", out, outside_ja, outside_en},
      {"the folder itself a link", out / "alias", out, outside_ja, outside_en},
      {"the root itself a link", base / "linked_root", base / "linked_root", itself_ja, link_en},
      {"no root, a link above", out / "through" / "album", std::nullopt, via_ja, link_en},
      {"no root, the folder a link", out / "alias", std::nullopt, via_ja, link_en},
  };
  for (const Case& c : cases) {
    for (const std::string lang : {"ja", "en"}) {
      set_language(lang);
      // A new capture for each call, so the text compared below holds the line of that call alone.
      test::ChannelCapture capture;
      EXPECT_EQ(place(src, c.dst, "100APPLE", "", c.root), std::nullopt) << c.what;
      EXPECT_EQ(capture.text(), (lang == "ja" ? c.ja : c.en) + c.dst.string() + "\n") << c.what << " " << lang;
    }
  }
  EXPECT_TRUE(names_in(out / "real").empty());
  EXPECT_TRUE(names_in(base / "real_root").empty());
  EXPECT_FALSE(fs::exists(base / "elsewhere"));
  EXPECT_EQ(test::link_count(src), 1u);
}

// A linked root is refused only when it is itself the target folder, as in the cases above. For a
// folder below it, the link at the root is accepted and only the part beneath is held to the rule.
TEST_F(Place, ARootThatIsALinkStillTakesFilesBelowIt) {
  SKIP_WITHOUT_LINKS();
  fs::create_directories(base / "real_root");
  fs::create_directory_symlink(base / "real_root", base / "linked_root");
  const std::optional<fs::path> placed = place(src, base / "linked_root" / "Album", "100APPLE", "", base / "linked_root");
  ASSERT_TRUE(placed);
  EXPECT_TRUE(fs::exists(base / "real_root" / "Album" / "IMG_0001.HEIC"));
}

TEST_F(Place, AFolderVerdictIsKeptButARefusalIsLoggedForEveryFile) {
  SKIP_WITHOUT_LINKS();
  fs::create_directories(out / "real");
  fs::create_directory_symlink(out / "real", out / "alias");
  // Passed where the other tests pass the root, so that successive calls share what is known about
  // a folder.
  TargetFolders folders(out);
  EXPECT_EQ(place(src, out / "alias", "100APPLE", "", folders), std::nullopt);
  EXPECT_EQ(place(src, out / "alias", "100APPLE", "", folders), std::nullopt);
  const std::string line =
      "   ⚠ 保存先の外、またはシンボリックリンク/ジャンクション経由のため書き込みを拒否しました: " + (out / "alias").string() + "\n";
  // The second refusal must log again even if the verdict is already known, since each line stands
  // for one file that was not placed.
  EXPECT_EQ(channels.text(), line + line);

  ASSERT_TRUE(place(src, album, "100APPLE", "", folders));
  // What is remembered concerns the folder, not the files in it. A name removed between two calls
  // has to be made again.
  fs::remove(album / "IMG_0001.HEIC");
  EXPECT_TRUE(place(src, album, "100APPLE", "", folders));
}

// The copy fallback for real: the cache on a tmpfs, the output folder on the disk.
class PlaceAcrossFileSystems : public test::PlacementTest {
 protected:
  void SetUp() override {
    // gtest runs the constructor before SetUp, so the members already exist when the test is
    // skipped. They must therefore be able to initialise without a second file system.
    if (!other) GTEST_SKIP() << test::NO_SECOND_FILE_SYSTEM;
    // Mode 0640 and a time 400 days back differ from what a newly written file would normally get,
    // so the copy test can tell preserved values from defaults.
    fs::permissions(src, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::last_write_time(src, fs::last_write_time(src) - std::chrono::hours(24 * 400));
  }
  // Members initialise in the order they are declared: `src_dir` reads `other`, and `src` reads
  // `src_dir`. Moving this line below them would make them read an object that does not exist yet.
  std::unique_ptr<test::TempDir> other = test::other_file_system_dir();
  const fs::path src_dir = other ? other->path() : base;
  // The lambda runs at once, writing the file and returning its path, which lets `src` stay const.
  const fs::path src = [this] {
    write_file(src_dir / "DCIM" / "100APPLE" / "IMG_0001.HEIC", "photo one");
    return src_dir / "DCIM" / "100APPLE" / "IMG_0001.HEIC";
  }();
  const fs::path album = out / "Album";
};

TEST_F(PlaceAcrossFileSystems, CopiesWithTimesAndPermissionsAndNoTemporaryLeft) {
  const std::optional<fs::path> placed = place(src, album, "100APPLE", "20240102_030405_", out);
  ASSERT_TRUE(placed);
  EXPECT_EQ(*placed, album / "20240102_030405_IMG_0001.HEIC");
  // Hard links cannot cross file systems, so the placed file is a separate one. Its time must
  // match the source, because a later run can no longer recognise it by file identity.
  EXPECT_FALSE(platform::same_file(*placed, src));
  EXPECT_EQ(read_file(*placed), "photo one");
  EXPECT_EQ(fs::last_write_time(*placed), fs::last_write_time(src));
  EXPECT_EQ(fs::status(*placed).permissions(), fs::status(src).permissions());
  EXPECT_EQ(names_in(album), std::set<std::string>{"20240102_030405_IMG_0001.HEIC"});
}

// A copy is never the same file as its source, so a later run has to recognise it by its
// attributes. Size and modification time are varied one at a time here.
TEST_F(PlaceAcrossFileSystems, ASecondRunFindsItsCopyAndAddsNothing) {
  const std::optional<fs::path> first = place(src, album, "100APPLE", "", out);
  ASSERT_TRUE(first);
  EXPECT_EQ(place(src, album, "100APPLE", "", out), first);
  EXPECT_EQ(place(src, album, "100APPLE", "", out), first);
  EXPECT_EQ(names_in(album), std::set<std::string>{"IMG_0001.HEIC"});

  // A copy whose time lies 2 seconds off still counts (FAT keeps even seconds); 3 seconds off
  // is another file, and so is a file of another size.
  fs::last_write_time(*first, fs::last_write_time(src) + std::chrono::seconds(2));
  EXPECT_EQ(place(src, album, "100APPLE", "", out), first);
  fs::last_write_time(*first, fs::last_write_time(src) + std::chrono::seconds(3));
  // The plain name is now 3 seconds off and counts as foreign, so a new copy goes to the tagged
  // name.
  EXPECT_EQ(place(src, album, "100APPLE", "", out), album / "IMG_0001_100APPLE.HEIC");
  write_file(album / "IMG_0001_100APPLE.HEIC", "photo one, edited");
  // With the time set equal to the source, only the size differs: 17 bytes against 9. Both earlier
  // names are now held by other files, which leads to _2.
  fs::last_write_time(album / "IMG_0001_100APPLE.HEIC", fs::last_write_time(src));
  EXPECT_EQ(place(src, album, "100APPLE", "", out), album / "IMG_0001_100APPLE_2.HEIC");
}

TEST_F(PlaceAcrossFileSystems, ASameSizedSameTimedFileWithAnotherHardLinkIsNoCopyOfOurs) {
  fs::create_directories(album);
  fs::copy_file(src, album / "IMG_0001.HEIC");
  fs::last_write_time(album / "IMG_0001.HEIC", fs::last_write_time(src));
  // Size and time already match, so this second link is the one thing that sets the file apart
  // from a copy made by placement. Taking it for such a copy would claim a file that is also in
  // use under another name.
  fs::create_hard_link(album / "IMG_0001.HEIC", out / "elsewhere.HEIC");
  EXPECT_EQ(place(src, album, "100APPLE", "", out), album / "IMG_0001_100APPLE.HEIC");
}

}  // namespace
}  // namespace ae
