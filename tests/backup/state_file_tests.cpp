// The state file: reading with every shape correction, the exact written form, and a write that
// never goes through a link.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backup/state_file.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "tests/support/links_here.h"
#include "tests/support/temp_dir.h"
#include "tests/support/native_text.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// The language is pinned to Japanese because the folder names written under "special" depend on
// it, and the destructor resets it so that no later test inherits the choice. Tests place files,
// links or folders at these paths and then call the load and save functions on the folder.
class StateFile : public ::testing::Test {
 protected:
  StateFile() { set_language("ja"); }
  ~StateFile() override { set_language_default(); }
  TempDir tmp;
  // The three paths are built from members declared above them, so the declaration order has to
  // stay as it is.
  const fs::path out = tmp.path();
  const fs::path file = out / STATE_FILE;
  // This has to be the name the writer uses for its intermediate file. With another name, the
  // checks that nothing is left there would pass without testing anything.
  const fs::path temporary = out / "_album_state.json.tmp";
};

// The tail of the written form, shared by expectations in Japanese. It opens with one space, the
// indentation of a top-level member, and its last brace closes the whole document. The keys under
// "types" are Japanese in either language; only their values are translated, so here both sides
// are equal.
const std::string JA_SPECIAL = R"( "special": {
  "unsorted": "_未分類",
  "removed": "_削除済み",
  "media": "_メディアタイプ",
  "nodate": "日付不明",
  "shared": "_共有アルバム",
  "hidden": "_非表示",
  "favorites": "_お気に入り",
  "types": {
   "画面録画": "画面録画",
   "スローモーション": "スローモーション",
   "タイムラプス": "タイムラプス",
   "ビデオ": "ビデオ",
   "スクリーンショット": "スクリーンショット",
   "パノラマ": "パノラマ",
   "アニメーション": "アニメーション",
   "ポートレート": "ポートレート",
   "Live Photos": "Live Photos",
   "セルフィー": "セルフィー"
  }
 }
})";

TEST_F(StateFile, WritesTheExactFormWithCarriedOverEntriesInTheirPlace) {
  // One entry for each fate: "gone" has a value that is no string and is kept as it is, "k2" gets
  // a new path, "dropped" is pruned, and "k9" is no longer current but stays. The unknown
  // top-level "extra" does not reach the written file.
  write_file(file, R"({"albums": {"gone": {"odd": [1, 2]}, "k2": "old\\path", "dropped": "x", "k9": "vanished"},
                      "special": {}, "extra": 1})");
  const StateRecord prev = load_state(out);
  // The reader's order: k3 before k1; k2 is already known and keeps its place.
  const CurrentAlbums albums = {{"旅行\\2023 🌸", "k3"}, {"new", "k2"}, {"a\"b\tc\x01", "k1"}};
  // The last argument lists the keys to prune. "never-there" is in neither the record nor the
  // current albums, and naming it must do no harm.
  save_state(out, albums, prev, {"dropped", "never-there"});

  const std::string expected = R"({
 "albums": {
  "gone": {
   "odd": [
    1,
    2
   ]
  },
  "k2": "new",
  "k9": "vanished",
  "k3": "旅行\\2023 🌸",
  "k1": "a\"b\tc\u0001"
 },
)" + JA_SPECIAL;
  EXPECT_EQ(read_file(file), test::native_lines(expected));  // no line break after the last brace
  EXPECT_FALSE(fs::exists(temporary));

  const StateRecord back = load_state(out);
  EXPECT_EQ(back.albums["k3"], "旅行\\2023 🌸");
  EXPECT_EQ(back.albums["k1"], "a\"b\tc\x01");
}

TEST_F(StateFile, WritesEmptyAlbumsAndTheEnglishNames) {
  set_language("en");
  // With no file there yet, load_state supplies an empty record, so nothing is carried over and
  // "albums" is written as {} on one line.
  save_state(out, {}, load_state(out));
  const std::string text = read_file(file);
  EXPECT_TRUE(text.starts_with(test::native_lines("{\n \"albums\": {},\n \"special\": {\n  \"unsorted\": \"_Unsorted\",\n"
                               "  \"removed\": \"_Removed\",\n  \"media\": \"_MediaTypes\",\n"
                               "  \"nodate\": \"UnknownDate\",\n  \"shared\": \"_Shared Albums\",\n"
                               "  \"hidden\": \"_Hidden\",\n  \"favorites\": \"_Favorites\",\n"
                               "  \"types\": {\n   \"画面録画\": \"Screen Recordings\",\n")))
      << text;
  EXPECT_TRUE(text.ends_with(test::native_lines("   \"セルフィー\": \"Selfies\"\n  }\n }\n}"))) << text;
}

// Builds a document with valid albums beside an array nested to the given depth: nested(2) ends in
// "deep": [[]]}. The albums show whether the reader kept the document or gave up on all of it.
std::string nested(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "[";
    close += "]";
  }
  return R"({"albums": {"k": "a"}, "deep": )" + open + close + "}";
}

TEST_F(StateFile, ReadsEveryDamagedShapeAsEmptyOrCorrected) {
  struct Case {
    const char* name;
    std::string content;
    Json albums, special;
  };
  const Json none = Json::object();
  const Json k_a = Json::parse(R"({"k": "a"})");
  // Content that does not parse as a whole yields two empty objects, even where the albums part is
  // intact. In a document that parses, each part is corrected by itself: a list in place of
  // "albums" leaves "special" usable, and a "special" that is an object gains an empty "types" if
  // it has none. Among the wrong member types, "media" and "removed" are dropped but the number
  // under "nodate" stays, as does the album value 5.
  const std::vector<Case> cases = {
      {"array", "[1, 2]", none, none},
      {"number", "42", none, none},
      {"text", R"("albums")", none, none},
      {"truncated", R"({"albums": {"k": "a")", none, none},
      {"empty file", "", none, none},
      {"byte-order mark", "\xEF\xBB\xBF" R"({"albums": {"k": "a"}})", none, none},
      {"invalid UTF-8", "{\"albums\": {\"k\": \"\xC3\x28\"}}", none, none},
      {"albums a list", R"({"albums": ["a"], "special": {"unsorted": "_Unsorted"}})", none,
       Json::parse(R"({"unsorted": "_Unsorted", "types": {}})")},
      {"special a list", R"({"albums": {"k": "a"}, "special": ["x"]})", k_a, none},
      {"wrong member types", R"({"albums": {"k": "a", "n": 5},
        "special": {"media": 3, "unsorted": "_Unsorted", "removed": null, "nodate": 7,
                    "types": {"ビデオ": "Videos", "パノラマ": 1, "セルフィー": ["x"]}, "more": true}})",
       Json::parse(R"({"k": "a", "n": 5})"),
       Json::parse(R"({"unsorted": "_Unsorted", "nodate": 7, "types": {"ビデオ": "Videos"}, "more": true})")},
      {"types not an object", R"({"special": {"types": "x", "media": "_MediaTypes"}})", none,
       Json::parse(R"({"types": {}, "media": "_MediaTypes"})")},
      {"deep but sane", nested(60), k_a, none},
      {"deeper than any state file", nested(100000), none, none},
  };
  for (const Case& c : cases) {
    write_file(file, c.content);
    const StateRecord record = load_state(out);
    EXPECT_EQ(record.albums, c.albums) << c.name;
    EXPECT_EQ(record.special, c.special) << c.name;
    // Key order matters for the written form.
    EXPECT_EQ(record.special.dump(), c.special.dump()) << c.name;
  }
}

TEST_F(StateFile, ReadsNoFileFolderOrFifoAsEmpty) {
  SKIP_WITHOUT_LINKS();
  EXPECT_EQ(load_state(out).albums, Json::object());
  // The link itself exists although its target does not, so this differs from the missing file
  // checked just before.
  fs::create_symlink(out / "gone", file);  // dangling
  EXPECT_EQ(load_state(out).albums, Json::object());
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(load_state(out).albums, Json::object());
#ifndef _WIN32
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // reading it would block forever
  EXPECT_EQ(load_state(out).albums, Json::object());
#endif
}

TEST_F(StateFile, NeverWritesThroughALinkOrOverAForeignFile) {
  SKIP_WITHOUT_LINKS();
  const fs::path victim = tmp / "victim.txt";
  write_file(victim, "keep");

  // Opening the temporary name for writing would follow this link and overwrite the victim, so the
  // save has to replace the link itself.
  fs::create_symlink(victim, temporary);
  save_state(out, {{"A", "k"}}, {});
  EXPECT_EQ(read_file(victim), "keep");
  // symlink_status looks at the link and not at its target, so even a dangling link left behind
  // would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));

  // The save above created the state file, and a link cannot be created where a name already
  // exists.
  fs::remove(file);
  fs::create_symlink(victim, file);
  save_state(out, {{"A", "k"}}, {});
  EXPECT_EQ(read_file(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(load_state(out).albums, Json::parse(R"({"k": "A"})"));

  // A hard link does not show up as a link: it is a second name for the victim's data. Truncating
  // and rewriting it in place would change the victim too, so the old name has to go before a new
  // file is made.
  fs::create_hard_link(victim, temporary);
  save_state(out, {{"B", "k"}}, {});
  EXPECT_EQ(read_file(victim), "keep");
  EXPECT_EQ(load_state(out).albums, Json::parse(R"({"k": "B"})"));

  write_file(temporary, "a leftover of a failed save");
  save_state(out, {{"C", "k"}}, {});
  EXPECT_EQ(load_state(out).albums, Json::parse(R"({"k": "C"})"));
  EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(StateFile, AFailedWriteLeavesTheOldFileWhole) {
  save_state(out, {{"A", "k"}}, {});
  const std::string before = read_file(file);
  // A folder with something in it can be neither opened as a file nor removed by a plain remove,
  // which makes the save fail before the state file is replaced.
  fs::create_directory(temporary);
  write_file(temporary / "inside", "x");
  EXPECT_THROW(save_state(out, {{"B", "k"}}, {}), std::exception);
  EXPECT_EQ(read_file(file), before);
  // The obstacle keeps its content, so the failing save must not clear the way by deleting
  // recursively.
  EXPECT_EQ(read_file(temporary / "inside"), "x");
}

TEST(CurrentAlbums, FollowTheReadersAlbumOrder) {
  AlbumIndex index;
  // The paths are deliberately not in alphabetical order, while the keys below are listed
  // differently, so the result shows that the order comes from the albums. "Keyless" gets no key
  // and must be left out, which gives three entries.
  for (const char* path : {"Zoo", "Alps", "Mid", "Keyless"}) index.albums[path].push_back("DCIM/100APPLE/IMG_0001.JPG");
  index.album_keys = {{"Alps", "kA"}, {"Mid", "kM"}, {"Zoo", "kZ"}};
  const CurrentAlbums albums = current_albums(index);
  // An ASSERT, because the lines after it index the first three entries.
  ASSERT_EQ(albums.size(), 3u);
  EXPECT_EQ(albums[0].path + albums[1].path + albums[2].path, "ZooAlpsMid");
  EXPECT_EQ(albums[0].key + albums[1].key + albums[2].key, "kZkAkM");
}

// The shared albums by their names below the shared-albums folder, in a member of their own: a file
// of the earlier form reads as having none, and "albums" holds the user's albums alone, as a
// version that knows no shared albums expects.
TEST_F(StateFile, KeepsSharedAlbumsByNameInAMemberOfTheirOwn) {
  write_file(file, R"({"albums": {"k1": "Trip"}, "special": {}})");
  const StateRecord prev = load_state(out);
  EXPECT_TRUE(prev.shared_albums.empty());
  const std::string family = (fs::path("_共有アルバム") / "Family").string();
  // The third field marks an album as shared. Its path includes the shared-albums folder, but only
  // the part below it is stored, so "_共有アルバム/Family" becomes "Family" under "s1".
  save_state(out, {{"Trip", "k1"}, {family, "s1", true}}, prev);
  const Json doc = Json::parse(read_file(file));
  EXPECT_EQ(doc["albums"], Json({{"k1", "Trip"}}));
  EXPECT_EQ(doc["shared_albums"], Json({{"s1", "Family"}}));

  StateRecord back = load_state(out);
  // The key decides which member is updated: "s1" is found among the shared albums and its folder
  // prefix is taken off again, "k1" among the user's own. A key found in neither is ignored and
  // adds no entry.
  record_album_path(back, "s1", (fs::path("_共有アルバム") / "Family 2").string());
  record_album_path(back, "k1", "Trips");
  record_album_path(back, "unknown", "x");
  EXPECT_EQ(back.shared_albums, Json({{"s1", "Family 2"}}));
  EXPECT_EQ(back.albums, Json({{"k1", "Trips"}}));
  // A shared album no longer current is written back as it was read, until a prune drops it.
  save_state(out, {}, back);
  EXPECT_EQ(load_state(out).shared_albums, Json({{"s1", "Family 2"}}));
  save_state(out, {}, back, {"s1", "k1"});
  // Once the last shared album is pruned, the member is left out altogether and not written as an
  // empty object.
  EXPECT_FALSE(Json::parse(read_file(file)).contains("shared_albums"));
}

TEST_F(StateFile, SavesARecordAsItStands) {
  StateRecord record;
  record.albums["k"] = "moved";
  // The fixture's language is Japanese, yet the English name has to survive: this save writes the
  // record's own names and does not fill in those of the current language.
  record.special = Json::parse(R"({"unsorted": "_Unsorted", "types": {}})");
  save_state_record(out, record);
  const StateRecord back = load_state(out);
  EXPECT_EQ(back.albums, record.albums);
  EXPECT_EQ(back.special, record.special);
}

}  // namespace
}  // namespace ae
