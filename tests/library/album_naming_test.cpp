/*
 * Builds small Photos databases from SQL, lets parse_albums() read them and compares the album
 * paths, keys and name-clash warnings that come out. The naming cases add their own rows to the
 * shared ones from assets(), and paths_of() reduces the parsed index to a map from path to key.
 * Separate tests cover a cycle of parent folders, a schema without the optional columns, and which
 * members and files are kept. Warnings are compared as whole text, so the language has to be set
 * and the capture has to exist before the library is parsed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "tests/library/library_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/native_text.h"

namespace ae {
namespace {

using test::album_sql;
using test::asset_sql;
using test::member_sql;

// AlbumPath → AlbumKey of a parsed library.
std::map<std::string, std::string> paths_of(const test::LibraryFile& lib) {
  // Copied into a std::map, so a comparison does not depend on the order in which the parser
  // stored the albums.
  const auto index = parse_albums(lib.path());
  return {index.album_keys.begin(), index.album_keys.end()};
}

// Assets 101.. and a trashed album holding three of them, so that the join table always has
// the rows it needs to be recognised while the trashed album itself never shows.
std::string assets(int n) {
  // The album is inserted first and trashed by an UPDATE afterwards. Album key 500 is taken by it,
  // so a test's own albums need other keys.
  std::string sql = album_sql(500, "Filler", 2, std::nullopt, "ZZZ") +
                    "UPDATE ZGENERICALBUM SET ZTRASHEDSTATE = 1 WHERE Z_PK = 500;";
  for (int i = 1; i <= n; ++i) sql += asset_sql(100 + i, "IMG_" + std::to_string(i) + ".HEIC");
  // Joins assets 101 to 103 whatever n is, so n has to be at least 3 for these rows to point at
  // existing assets.
  for (int i = 1; i <= 3; ++i) sql += member_sql(500, 100 + i);
  return sql;
}

// One library and what reading it must yield. The expected paths are written with "/" and
// converted to the platform's separator before comparing; the warnings stand in the order in which
// they are printed.
struct NamingCase {
  const char* name;
  std::string sql;
  std::map<std::string, std::string> expected;  // path → key
  std::vector<std::string> warnings;
};

// Siblings claim their titles in the order of their keys, folders before albums: album "A-0" sorts
// before folder "F-1", yet the folder stays "Family" and the album becomes "Family_A0". Names that
// differ only in case clash. The loser gets a suffix from its own key, and a number after that if
// the result is taken too.
TEST(AlbumNaming, FolderTreeAndClashes) {
  // Wins the first case, as "3" sorts before "A", and loses the second, where "0000" and "1111"
  // come first. There its last six characters give "trip_2C3301", which clashes with the album
  // "Trip_2C3301", so "_2" is added.
  const std::string trip_key = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
  // The suffix is the key without hyphens, cut to its last six characters and sanitized: "k-1"
  // gives "k1", and "zz/..:?" gives "z/..:?" and then "z_..__". A row of kind 3999 adds no level
  // even when it has a title, as "root" shows in the case with three levels. An album left without
  // usable members, such as "Empty", does not appear at all.
  const NamingCase cases[] = {
      {"case-only sibling clash: the smaller key keeps the title",
       album_sql(1, "Trip", 2, 99, trip_key) + album_sql(2, "trip", 2, 99, "AAAAAAAA-0000-0000-0000-00000000B0B0") +
           album_sql(99, "", 3999) + member_sql(1, 101) + member_sql(2, 102),
       {{"Trip", trip_key}, {"trip_00B0B0", "AAAAAAAA-0000-0000-0000-00000000B0B0"}},
       {"   ⚠ 名前が重複するため『trip』を『trip_00B0B0』として保存します\n"}},
      {"the suffix takes a try number when the first candidate is taken",
       album_sql(1, "Trip_2C3301", 2, std::nullopt, "0000") + album_sql(2, "Trip", 2, std::nullopt, "1111") +
           album_sql(3, "trip", 2, std::nullopt, trip_key) + member_sql(1, 101) + member_sql(2, 102) + member_sql(3, 103),
       {{"Trip_2C3301", "0000"}, {"Trip", "1111"}, {"trip_2C3301_2", trip_key}},
       {"   ⚠ 名前が重複するため『trip』を『trip_2C3301_2』として保存します\n"}},
      {"a suffix from a key with characters no name may hold is sanitized like a title",
       album_sql(1, "Trip", 2, std::nullopt, "0000") + album_sql(2, "Trip", 2, std::nullopt, "zz/..:?") +
           album_sql(3, "Trip", 2, std::nullopt, "ab.. ") + member_sql(1, 101) + member_sql(2, 102) +
           member_sql(3, 103),
       {{"Trip", "0000"}, {"Trip_ab", "ab.. "}, {"Trip_z_..__", "zz/..:?"}},
       {"   ⚠ 名前が重複するため『Trip』を『Trip_ab』として保存します\n",
        "   ⚠ 名前が重複するため『Trip』を『Trip_z_..__』として保存します\n"}},
      {"a folder keeps its title against an album in the same parent",
       album_sql(10, "Family", 4000, std::nullopt, "F-1") + album_sql(11, "Kids", 2, 10, "A-2") +
           album_sql(12, "Family", 2, std::nullopt, "A-0") + member_sql(11, 101) + member_sql(12, 102),
       {{"Family/Kids", "A-2"}, {"Family_A0", "A-0"}},
       {"   ⚠ 名前が重複するため『Family』を『Family_A0』として保存します\n"}},
      {"internal names clash only at the top level",
       album_sql(1, "_UNSORTED", 2, std::nullopt, "k-1") + album_sql(2, "schema_dump.txt", 2, std::nullopt, "k-2") +
           album_sql(10, "Box", 4000, std::nullopt, "F") + album_sql(3, "_cache_dcim", 2, 10, "k-3") +
           member_sql(1, 101) + member_sql(2, 102) + member_sql(3, 103),
       {{"_UNSORTED_k1", "k-1"}, {"schema_dump.txt_k2", "k-2"}, {"Box/_cache_dcim", "k-3"}},
       {"   ⚠ 名前が重複するため『_UNSORTED』を『_UNSORTED_k1』として保存します\n",
        "   ⚠ 名前が重複するため『schema_dump.txt』を『schema_dump.txt_k2』として保存します\n"}},
      {"untitled folders add no level, trashed or missing parents end the chain",
       album_sql(10, "", 4000, std::nullopt, "F0") + album_sql(11, "Inner", 2, 10, "A1") +
           album_sql(20, "Gone", 4000, std::nullopt, "F2") + album_sql(21, "Orphan", 2, 20, "A2") +
           album_sql(22, "Lost", 2, 777, "A3") + "UPDATE ZGENERICALBUM SET ZTRASHEDSTATE = 1 WHERE Z_PK = 20;" +
           member_sql(11, 101) + member_sql(21, 102) + member_sql(22, 103),
       {{"Inner", "A1"}, {"Orphan", "A2"}, {"Lost", "A3"}},
       {}},
      {"three levels of folders, sanitized names, a smart album left out",
       album_sql(10, "Travel", 4000, 1, "F1") + album_sql(11, "2024: Japan", 4000, 10, "F2") +
           album_sql(12, "Tokyo?", 4000, 11, "F3") + album_sql(13, "Day 1", 2, 12, "A1") +
           album_sql(14, "Favorites", 1609, std::nullopt, "S1") + album_sql(1, "root", 3999) + member_sql(13, 101) +
           member_sql(14, 102),
       {{"Travel/2024_ Japan/Tokyo_/Day 1", "A1"}},
       {}},
      {"rows with an empty directory or file name are ignored",
       album_sql(1, "Empty", 2, std::nullopt, "E") + album_sql(2, "Kept", 2, std::nullopt, "K") +
           "INSERT INTO ZASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES (200, '', 'x.jpg'), (201, 'DCIM', NULL);" +
           member_sql(1, 200) + member_sql(1, 201) + member_sql(2, 101) + member_sql(2, 200),
       {{"Kept", "K"}},
       {}},
  };
  set_language("ja");
  for (const auto& c : cases) {
    test::LibraryFile lib(assets(5) + c.sql);
    // Made anew for each case, so the text read below holds this library's warnings alone.
    test::ChannelCapture capture;
    std::map<std::string, std::string> expected;
    for (const auto& [path, key] : c.expected) expected[test::native_separators(path)] = key;
    EXPECT_EQ(paths_of(lib), expected) << c.name;
    std::string warnings;
    for (const auto& w : c.warnings) warnings += w;
    // Compares the entire output, so a case without warnings also proves that the reader stayed
    // silent.
    EXPECT_EQ(capture.text(), warnings) << c.name;
  }
}

// Folders 10 and 11 are each other's parent, so the walk up from "Loop" would never reach a top.
// The bound cuts it off: 31 separators mean 31 folder names, A and B in turn, before "Loop", 32
// names in all.
TEST(AlbumNaming, ParentCycleEndsAfterThirtyTwoSteps) {
  test::LibraryFile lib(assets(3) + album_sql(10, "A", 4000, 11, "F1") + album_sql(11, "B", 4000, 10, "F2") +
                        album_sql(12, "Loop", 2, 10, "A1") + member_sql(12, 101));
  std::map<std::string, std::string> paths;
  try {
    paths = paths_of(lib);
  } catch (const RunStop& e) {
    FAIL() << e.message();
  }
  // An empty map has no first element, so the test must stop here before reading it.
  ASSERT_EQ(paths.size(), 1u);
  const std::string& path = paths.begin()->first;
  const char separator = test::native_separators("/").front();
  EXPECT_TRUE(path.ends_with(separator + std::string("Loop"))) << path;
  EXPECT_EQ(std::count(path.begin(), path.end(), separator), 31) << path;
}

TEST(AlbumNaming, WithoutUuidOrTrashColumns) {
  // The tables lack the UUID, trash and parent columns. Album keys are then made from Z_PK with
  // "pk" in front, and these are compared as text, not as numbers.
  const std::string schema = R"(
CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY, ZFILENAME);
CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND);
CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER);
INSERT INTO ZASSET VALUES (101, 'DCIM/100APPLE', 'IMG_1.HEIC'), (102, 'DCIM/100APPLE', 'IMG_2.HEIC'), (103, 'DCIM/100APPLE', 'IMG_3.HEIC');
INSERT INTO ZGENERICALBUM VALUES (42, 'Trip', 2), (7, 'trip', 2);
INSERT INTO Z_28ASSETS VALUES (42, 101), (7, 102), (7, 103);
)";
  test::LibraryFile lib("", schema);
  set_language("en");
  test::ChannelCapture capture;
  const auto index = parse_albums(lib.path());
  // "pk42" sorts before "pk7": album 42 keeps the title.
  const std::map<std::string, std::string> expected = {{"Trip", "pk42"}, {"trip_pk7", "pk7"}};
  EXPECT_EQ((std::map<std::string, std::string>(index.album_keys.begin(), index.album_keys.end())), expected);
  EXPECT_EQ(capture.text(), "   ⚠ name clash: saving 'trip' as 'trip_pk7'\n");
  EXPECT_EQ(index.all_files.size(), 3u);
  set_language("ja");
}

// Album "B" lists IMG_3 before IMG_1, as its member rows were inserted and not by asset key, and
// loses the trashed asset 106. "Binned" is dropped as an album, but its member 102 still counts as
// a file: six assets less the trashed one make five.
TEST(AlbumIndexContent, MembersTrashAndAllFiles) {
  test::LibraryFile lib(assets(6) + album_sql(1, "B", 2, std::nullopt, "K1") + album_sql(2, "A", 2, std::nullopt, "K2") +
                        album_sql(3, "Binned", 2, std::nullopt, "K3") +
                        "UPDATE ZGENERICALBUM SET ZTRASHEDSTATE = 1 WHERE Z_PK = 3;"
                        "UPDATE ZASSET SET ZTRASHEDSTATE = 1 WHERE Z_PK = 106;" +
                        member_sql(1, 103) + member_sql(2, 101) + member_sql(1, 101) + member_sql(1, 106) +
                        member_sql(3, 102));
  const auto index = parse_albums(lib.path());
  ASSERT_EQ(index.albums.size(), 2u);
  const auto* b = index.albums.find("B");
  const auto* a = index.albums.find("A");
  // find() gives pointers that are dereferenced below, so a missing album has to end the test
  // here.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(test::strings(*b), (std::vector<std::string>{"DCIM/100APPLE/IMG_3.HEIC", "DCIM/100APPLE/IMG_1.HEIC"}));
  EXPECT_EQ(test::strings(*a), (std::vector<std::string>{"DCIM/100APPLE/IMG_1.HEIC"}));
  EXPECT_EQ(index.all_files.size(), 5u);
  EXPECT_FALSE(index.all_files.count("DCIM/100APPLE/IMG_6.HEIC"));
}

}  // namespace
}  // namespace ae
