// The generated Photos database, read back through a fresh connection of the stock library.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/samplelib/sqlite_query.h"
#include "tests/support/temp_dir.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib::test {
namespace {

// Writing a full sample is the slow part, so the suite does it once and its tests share the
// result. They must therefore only read it; a test that needs other options writes its own
// library, as the SampleOptions tests do.
class DefaultSample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<ae::test::TempDir>();
    // The folder has to exist first, as the sample is written into it. The summary is kept because
    // it holds the writer's own counts and album lists, which the tests compare with what the
    // database says.
    summary_ = std::make_unique<Summary>(write_sample_phone(dir_->path() / "phone", Options{}));
  }
  static void TearDownTestSuite() {
    summary_.reset();
    dir_.reset();
  }
  static std::filesystem::path db_file() { return dir_->path() / "phone" / "PhotoData" / "Photos.sqlite"; }

  // GoogleTest makes a new fixture object for each test, so each test opens its own read-only
  // connection. SetUpTestSuite has run by then, so dir_ is set and the file exists.
  ReadConnection db{db_file()};
  static std::unique_ptr<ae::test::TempDir> dir_;
  static std::unique_ptr<Summary> summary_;
};
std::unique_ptr<ae::test::TempDir> DefaultSample::dir_;
std::unique_ptr<Summary> DefaultSample::summary_;

std::set<std::string> column_names(const ReadConnection& db, const std::string& table) {
  std::set<std::string> names;
  for (const Row& r : db.query("PRAGMA table_info(\"" + table + "\")")) names.insert(*r[1]);
  return names;
}

TEST_F(DefaultSample, TablesHaveTheColumnsOfAModernLibrary) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"ZASSET", {"Z_PK", "ZDIRECTORY", "ZFILENAME", "ZTRASHEDSTATE", "ZDATECREATED", "ZKIND", "ZKINDSUBTYPE",
                  "ZPLAYBACKSTYLE", "ZDEPTHTYPE", "ZUUID"}},
      {"ZGENERICALBUM", {"Z_PK", "ZTITLE", "ZKIND", "ZTRASHEDSTATE", "ZPARENTFOLDER", "ZUUID"}},
      {"ZADDITIONALASSETATTRIBUTES", {"Z_PK", "ZASSET", "ZTIMEZONEOFFSET", "ZCAMERACAPTUREDEVICE"}},
      {"Z_28ASSETS", {"Z_28ALBUMS", "Z_3ASSETS", "Z_FOK_3ASSETS"}},
  };
  for (const auto& [table, columns] : expected) {
    const std::set<std::string> have = column_names(db, table);
    // Only looks for missing columns; a table may have more than those listed.
    for (const std::string& c : columns) EXPECT_TRUE(have.contains(c)) << table << "." << c;
  }
  // typeof gives 'null' for a missing date, so this refuses NULL as well as integers and text.
  EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET WHERE typeof(ZDATECREATED) != 'real'"), 0);
  // An inner join drops assets without an attribute row and repeats those with several, so either
  // fault on its own changes the count.
  EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET a JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET = a.Z_PK"),
            db.number("SELECT count(*) FROM ZASSET"));
}

TEST_F(DefaultSample, AlbumTreeShowsEveryFeature) {
  // Each query yields a single truth value, 1 or 0, which the loop below compares with 1. Where a
  // parent is compared, IS NOT is used instead of != because a NULL parent would make != yield
  // NULL, and the row would go uncounted. The UUID query relies on count(DISTINCT) skipping NULLs
  // while count(*) does not, so an album without a UUID fails it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"one root folder of kind 3999", "SELECT count(*) = 1 FROM ZGENERICALBUM WHERE ZKIND = 3999"},
      {"top-level nodes hang from the root folder",
       "SELECT count(*) = 0 FROM ZGENERICALBUM WHERE ZKIND IN (2, 4000) AND ZPARENTFOLDER IS NOT "
       "(SELECT Z_PK FROM ZGENERICALBUM WHERE ZKIND = 3999) AND ZTITLE IN ('Trip', '旅行', 'Family', 'CON')"},
      {"smart albums", "SELECT count(DISTINCT ZKIND) = 3 FROM ZGENERICALBUM WHERE ZKIND IN (1609, 1507, 1509)"},
      {"folders three levels deep",
       "SELECT count(*) > 0 FROM ZGENERICALBUM f3 JOIN ZGENERICALBUM f2 ON f3.ZPARENTFOLDER = f2.Z_PK "
       "JOIN ZGENERICALBUM f1 ON f2.ZPARENTFOLDER = f1.Z_PK JOIN ZGENERICALBUM r ON f1.ZPARENTFOLDER = r.Z_PK "
       "WHERE f3.ZKIND = 4000 AND f2.ZKIND = 4000 AND f1.ZKIND = 4000 AND r.ZKIND = 3999"},
      {"Trip and trip are siblings",
       "SELECT count(DISTINCT ZPARENTFOLDER) = 1 AND count(*) = 2 FROM ZGENERICALBUM WHERE ZTITLE IN ('Trip', 'trip')"},
      {"an album in an untitled folder",
       "SELECT count(*) > 0 FROM ZGENERICALBUM a JOIN ZGENERICALBUM f ON a.ZPARENTFOLDER = f.Z_PK "
       "WHERE a.ZKIND = 2 AND f.ZKIND = 4000 AND f.ZTITLE IS NULL"},
      {"a live album in a trashed folder",
       "SELECT count(*) > 0 FROM ZGENERICALBUM a JOIN ZGENERICALBUM f ON a.ZPARENTFOLDER = f.Z_PK "
       "WHERE a.ZKIND = 2 AND a.ZTRASHEDSTATE = 0 AND f.ZKIND = 4000 AND f.ZTRASHEDSTATE = 1"},
      {"a folder and an album of one title in one parent",
       "SELECT count(*) > 0 FROM ZGENERICALBUM a JOIN ZGENERICALBUM f ON a.ZTITLE = f.ZTITLE "
       "AND a.ZPARENTFOLDER = f.ZPARENTFOLDER WHERE a.ZKIND = 2 AND f.ZKIND = 4000"},
      {"a managed name at the top and inside a folder",
       "SELECT count(DISTINCT ZPARENTFOLDER) = 2 FROM ZGENERICALBUM WHERE ZKIND = 2 AND ZTITLE = '_Unsorted'"},
      {"an empty album",
       "SELECT count(*) > 0 FROM ZGENERICALBUM g WHERE ZKIND = 2 AND ZTRASHEDSTATE = 0 "
       "AND NOT EXISTS (SELECT 1 FROM Z_28ASSETS WHERE Z_28ALBUMS = g.Z_PK)"},
      {"a trashed album with members",
       "SELECT count(*) > 0 FROM ZGENERICALBUM g WHERE ZKIND = 2 AND ZTRASHEDSTATE = 1 "
       "AND EXISTS (SELECT 1 FROM Z_28ASSETS WHERE Z_28ALBUMS = g.Z_PK)"},
      {"smart albums have members too",
       "SELECT count(*) > 0 FROM Z_28ASSETS j JOIN ZGENERICALBUM g ON g.Z_PK = j.Z_28ALBUMS WHERE g.ZKIND = 1609"},
      {"albums share items",
       "SELECT count(*) > 0 FROM (SELECT j.Z_3ASSETS FROM Z_28ASSETS j JOIN ZGENERICALBUM g ON g.Z_PK = j.Z_28ALBUMS "
       "WHERE g.ZKIND = 2 GROUP BY j.Z_3ASSETS HAVING count(*) > 1)"},
      {"every album has its own UUID",
       "SELECT count(DISTINCT ZUUID) = count(*) AND min(length(ZUUID)) = 36 FROM ZGENERICALBUM"},
  };
  for (const auto& [what, sql] : cases) EXPECT_EQ(db.number(sql), 1) << what;

  // Titles that are awkward as folder names: characters that Windows forbids, the reserved device
  // names CON and lpt1, names with a leading underscore, emoji, and a pair that differs only in
  // case. SQLite compares text with = case-sensitively by default, so Trip and trip are found
  // separately.
  const std::vector<std::string> titles = {
      "家族旅行", "🐶 Dogs 🐾", "Notes: <draft> \"A/B\" \\ | ? *", "CON", "lpt1.txt", "_cache_DCIM",
      "_Unsorted", "_未分類", "schema_dump.txt", "Trip", "trip",
  };
  for (const std::string& title : titles) {
    std::string quoted;
    // Doubles single quotes for the SQL literal, so it's would become it''s. Going byte by byte is
    // fine for UTF-8, where the quote's byte never occurs inside a longer character.
    for (char c : title) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // At least one and not exactly one, because a title may occur in several folders, as _Unsorted
    // does.
    EXPECT_GE(db.number("SELECT count(*) FROM ZGENERICALBUM WHERE ZKIND = 2 AND ZTRASHEDSTATE = 0 AND ZTITLE = '" +
                        quoted + "'"),
              1)
        << title;
  }
}

TEST_F(DefaultSample, LiveItemsCoverEveryMediaKind) {
  // Each condition is appended to the WHERE clause after an AND, with a for the asset and x for
  // its attribute row. A condition containing OR would need its own parentheses, or it would let
  // trashed items count.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"video", "a.ZKIND = 1 AND a.ZKINDSUBTYPE = 0"},
      {"time-lapse", "a.ZKIND = 1 AND a.ZKINDSUBTYPE = 101"},
      {"slow motion", "a.ZKIND = 1 AND a.ZKINDSUBTYPE = 102"},
      {"screen recording", "a.ZKIND = 1 AND a.ZKINDSUBTYPE = 103"},
      {"front-camera video", "a.ZKIND = 1 AND x.ZCAMERACAPTUREDEVICE = 1"},
      {"screenshot", "a.ZKIND = 0 AND a.ZKINDSUBTYPE = 10"},
      {"panorama", "a.ZKIND = 0 AND a.ZKINDSUBTYPE = 1"},
      {"Live Photo", "a.ZKIND = 0 AND a.ZKINDSUBTYPE = 2 AND a.ZPLAYBACKSTYLE = 3"},
      {"animated", "a.ZKIND = 0 AND a.ZPLAYBACKSTYLE = 2"},
      {"GIF not flagged animated", "a.ZFILENAME LIKE '%.GIF' AND a.ZPLAYBACKSTYLE != 2"},
      {"portrait", "a.ZKIND = 0 AND a.ZDEPTHTYPE = 1"},
      {"selfie", "a.ZKIND = 0 AND x.ZCAMERACAPTUREDEVICE = 1"},
      {"front-camera Live Photo with depth", "a.ZKINDSUBTYPE = 2 AND a.ZDEPTHTYPE = 1 AND x.ZCAMERACAPTUREDEVICE = 1"},
      {"time zone east of UTC", "x.ZTIMEZONEOFFSET > 0"},
      {"time zone west of UTC", "x.ZTIMEZONEOFFSET < 0"},
  };
  for (const auto& [what, condition] : cases) {
    EXPECT_GT(db.number("SELECT count(*) FROM ZASSET a JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET = a.Z_PK "
                        "WHERE a.ZTRASHEDSTATE = 0 AND " + condition),
              0)
        << what;
  }
  // The loop above looks at live items only, so the trash is checked apart from it.
  EXPECT_GT(db.number("SELECT count(*) FROM ZASSET WHERE ZTRASHEDSTATE = 1"), 0);
}

// What a reader should find: the summary's albums are exactly the live, titled user albums, and
// their members the live assets of the join table in its order.
TEST_F(DefaultSample, SummaryAgreesWithTheDatabase) {
  // Collected as keys and not as titles, since two albums may share a title. Comparing the two
  // sets at the end catches both an album that the summary lacks and one that it should not list.
  std::set<long long> live_albums;
  for (const Row& r : db.query("SELECT Z_PK FROM ZGENERICALBUM WHERE ZKIND = 2 AND ZTRASHEDSTATE = 0 AND ZTITLE IS NOT NULL")) {
    live_albums.insert(std::stoll(*r[0]));
  }
  std::set<long long> summarized;
  for (const ExpectedAlbum& album : summary_->albums) {
    summarized.insert(album.pk);
    std::vector<std::string> members;
    // Sorting by the join table's rowid gives a fixed order to compare with; without ORDER BY,
    // SQLite may return rows in any order. An album with no live members yields an empty list,
    // which the summary must have too.
    for (const Row& r : db.query("SELECT a.ZDIRECTORY || '/' || a.ZFILENAME FROM Z_28ASSETS j JOIN ZASSET a "
                                 "ON a.Z_PK = j.Z_3ASSETS WHERE a.ZTRASHEDSTATE = 0 AND j.Z_28ALBUMS = " +
                                 std::to_string(album.pk) + " ORDER BY j.rowid")) {
      members.push_back(*r[0]);
    }
    EXPECT_EQ(album.members, members) << album.title;
  }
  EXPECT_EQ(summarized, live_albums);
  EXPECT_EQ(summary_->items, db.number("SELECT count(*) FROM ZASSET"));
  EXPECT_EQ(summary_->trashed_items, db.number("SELECT count(*) FROM ZASSET WHERE ZTRASHEDSTATE = 1"));
  // Counts every row, including those of trashed albums, trashed assets and smart albums, so it
  // can exceed the sum of the member lists checked above.
  EXPECT_EQ(summary_->join_rows, db.number("SELECT count(*) FROM Z_28ASSETS"));

  const std::vector<std::pair<std::string, std::vector<std::string>>> paths = {
      {"パリ 🗼", {"旅行", "ヨーロッパ", "2023"}}, {"Kids", {"Family"}}, {"Inbox", {}}, {"Archive 2019", {}}, {"Trip", {}}};
  for (const auto& [title, folders] : paths) {
    // Takes the first album with the title. Its folders run from the outermost inwards, and an
    // album at the top level has none.
    const auto album = std::ranges::find(summary_->albums, title, &ExpectedAlbum::title);
    ASSERT_NE(album, summary_->albums.end()) << title;
    EXPECT_EQ(album->folders, folders) << title;
  }
}

// Tables of two to four integer columns whose values fall inside the key ranges, yet each fails a
// test that the real join table passes.
TEST_F(DefaultSample, DecoyTablesLookLikeJoinTablesButAreNot) {
  const long long join_rows = db.number("SELECT count(*) FROM Z_28ASSETS");
  int decoys = 0;
  // Whatever is left after the exclusions is treated as a decoy, so a new ordinary table whose
  // name starts with Z has to be added to the list. The ZSEARCHINDEX tables must stay out: reading
  // the columns of the virtual table itself throws, as the next test shows.
  for (const Row& r : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Z%' AND name NOT IN "
                               "('ZASSET', 'ZGENERICALBUM', 'ZADDITIONALASSETATTRIBUTES', 'ZINTERNALRESOURCE', 'Z_28ASSETS') "
                               "AND name NOT LIKE 'ZSEARCHINDEX%'")) {
    const std::string t = "\"" + *r[0] + "\"";
    std::vector<std::string> cols;
    for (const Row& c : db.query("PRAGMA table_info(" + t + ")")) cols.push_back("\"" + *c[1] + "\"");
    // Also guards the use of the first two columns below.
    ASSERT_GE(cols.size(), 2u) << t;
    ASSERT_LE(cols.size(), 4u) << t;
    // By position: a decoy's first column plays the album key and its second the asset key.
    const std::string album = cols[0], asset = cols[1];
    EXPECT_GE(db.number("SELECT count(*) FROM " + t), 3) << t;
    // Every key must exist in the real tables, so a reader cannot tell a decoy by dangling keys
    // alone.
    EXPECT_EQ(db.number("SELECT count(*) FROM " + t + " WHERE " + album + " NOT IN (SELECT Z_PK FROM ZGENERICALBUM) OR " +
                        asset + " NOT IN (SELECT Z_PK FROM ZASSET)"),
              0)
        << t;
    // The comma keeps pairs apart: without it, 1 with 23 and 12 with 3 would both read 123 and
    // count as a duplicate.
    const bool duplicate_pairs = db.number("SELECT count(*) > count(DISTINCT " + album + " || ',' || " + asset + ") FROM " + t);
    const bool no_user_albums = db.number("SELECT count(*) = 0 FROM " + t + " JOIN ZGENERICALBUM g ON g.Z_PK = " + album +
                                          " WHERE g.ZKIND = 2");
    // At most a tenth of the real table's rows: with 500 join rows, a decoy may have up to 50.
    const bool far_fewer_rows = db.number("SELECT count(*) FROM " + t) * 10 <= join_rows;
    // One of the three differences is enough, and which one it is may vary from decoy to decoy.
    EXPECT_TRUE(duplicate_pairs || no_user_albums || far_fewer_rows) << t;
    ++decoys;
  }
  // Keeps the test from passing when the query finds no decoys and the loop never runs.
  EXPECT_GE(decoys, 3);
}

TEST_F(DefaultSample, UnknownModuleTableDoesNotStopReadingOrdinaryTables) {
  // The stored CREATE statement is plain text in sqlite_master, so it can be read without loading
  // the module.
  const std::vector<Row> vtab = db.query("SELECT sql FROM sqlite_master WHERE name = 'ZSEARCHINDEX'");
  ASSERT_EQ(vtab.size(), 1u);
  // A search backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(vtab[0][0]->rfind("CREATE VIRTUAL TABLE ZSEARCHINDEX USING photosfts(", 0), 0u) << *vtab[0][0];
  try {
    // To list the columns SQLite has to connect to the virtual table, which needs its module. This
    // connection has none of that name, so the query must throw.
    db.query("PRAGMA table_info(ZSEARCHINDEX)");
    ADD_FAILURE() << "the virtual table's columns were readable";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no such module: photosfts"), std::string::npos) << e.what();
  }
  EXPECT_EQ(db.query("PRAGMA integrity_check"), std::vector<Row>{{"ok"}});
  EXPECT_EQ(db.number("SELECT count(*) FROM pragma_table_list WHERE name = 'ZSEARCHINDEX' AND type = 'virtual'"), 1);
  // These tables hold the index's data as ordinary tables, so they can be read without the module.
  for (const char* shadow : {"ZSEARCHINDEX_content", "ZSEARCHINDEX_data", "ZSEARCHINDEX_idx", "ZSEARCHINDEX_docsize",
                             "ZSEARCHINDEX_config"}) {
    EXPECT_GE(db.number(std::string("SELECT count(*) FROM ") + shadow), 1) << shadow;
  }
  // The inner joins drop a row whose asset or album does not exist, so equality with the full
  // count means no join row dangles.
  EXPECT_EQ(db.number("SELECT count(*) FROM Z_28ASSETS j JOIN ZASSET a ON a.Z_PK = j.Z_3ASSETS "
                      "JOIN ZGENERICALBUM g ON g.Z_PK = j.Z_28ALBUMS"),
            summary_->join_rows);
}

// Each version's ZASSET has the edit column of its own and not the other one; the copies in the
// shared albums carry the saved-asset type of a shared album, as on a phone.
TEST(SampleOptions, EachIosVersionWritesItsOwnEditColumn) {
  for (int ios = OLDEST_IOS; ios <= NEWEST_IOS; ++ios) {
    SCOPED_TRACE("iOS " + std::to_string(ios));
    // A new folder for each version, because the writer refuses one that already holds something.
    ae::test::TempDir dir;
    const Summary summary = write_sample_phone(dir / "phone", Options{.shared_albums = 2, .ios = ios, .write_files = false});
    EXPECT_EQ(summary.ios, ios);
    ReadConnection db(dir / "phone" / "PhotoData" / "Photos.sqlite");
    const std::set<std::string> columns = column_names(db, "ZASSET");
    // Up to iOS 17 an edit is a flag equal to 1; from iOS 18 on it is a state above 0. The
    // condition is built once and used in the counts below.
    const std::string flag = ios <= 17 ? "ZHASADJUSTMENTS = 1" : "ZADJUSTMENTSSTATE > 0";
    EXPECT_EQ(columns.contains("ZHASADJUSTMENTS"), ios <= 17);
    EXPECT_EQ(columns.contains("ZADJUSTMENTSSTATE"), ios >= 18);
    for (const char* common : {"ZHIDDEN", "ZFAVORITE", "ZAVALANCHEUUID", "ZAVALANCHEPICKTYPE", "ZVISIBILITYSTATE",
                               "ZADJUSTMENTTIMESTAMP", "ZSAVEDASSETTYPE"})
      EXPECT_TRUE(columns.contains(common)) << common;
    // The summary counts live edited items only, so the trash is left out here. The timestamp
    // check further down covers trashed items too.
    EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET WHERE ZTRASHEDSTATE = 0 AND " + flag), summary.edited_items);
    // Without an edited item, the checks around this one would hold trivially.
    EXPECT_GT(summary.edited_items, 0);
    EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET WHERE " + flag + " AND ZADJUSTMENTTIMESTAMP IS NULL"), 0);

    EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET WHERE ZSAVEDASSETTYPE = 4"), summary.shared_album_items);
    // Counts the same copies through their albums. Together with the count above, it shows that
    // the copies are found in shared albums and not merely marked as such.
    EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET a JOIN Z_28ASSETS j ON j.Z_3ASSETS = a.Z_PK JOIN ZGENERICALBUM g ON "
                        "g.Z_PK = j.Z_28ALBUMS WHERE g.ZKIND = 1505 AND a.ZSAVEDASSETTYPE = 4"),
              summary.shared_album_items);
  }
}

TEST(SampleOptions, JoinTableTakesTheGivenNumber) {
  ae::test::TempDir dir;
  Options o;
  o.join_table_number = 7;
  o.write_files = false;
  write_sample_phone(dir / "phone", o);
  ReadConnection db(dir / "phone" / "PhotoData" / "Photos.sqlite");
  // Compares the whole set: the number appears in the table's name and its album column, while the
  // asset columns keep their 3.
  EXPECT_EQ(column_names(db, "Z_7ASSETS"), (std::set<std::string>{"Z_7ALBUMS", "Z_3ASSETS", "Z_FOK_3ASSETS"}));
  EXPECT_EQ(db.number("SELECT count(*) FROM sqlite_master WHERE name = 'Z_28ASSETS'"), 0);
}

TEST(SampleOptions, BadOptionsAreRefusedBeforeWriting) {
  // Each case changes the defaults just enough to break one rule, mostly by a single step past a
  // limit. For the DCIM case, 1000 items at one per folder need 1000 folders, but 100APPLE to
  // 999APPLE are only 900.
  const std::vector<std::pair<std::string, void (*)(Options&)>> cases = {
      {"too few items", [](Options& o) { o.items = 15; }},
      {"fewer albums than the feature albums", [](Options& o) { o.albums = feature_album_count() - 1; }},
      {"fewer folders than the feature folders", [](Options& o) { o.folders = feature_folder_count() - 1; }},
      {"depth 0", [](Options& o) { o.depth = 0; }},
      {"depth 4", [](Options& o) { o.depth = 4; }},
      {"min size above max size", [](Options& o) { o.min_size = o.max_size + 1; }},
      {"fraction above 1", [](Options& o) { o.cloud_only_fraction = 1.5; }},
      {"more DCIM folders than 999APPLE", [](Options& o) { o.items = 1000; o.files_per_folder = 1; }},
      {"an iOS older than any layout known", [](Options& o) { o.ios = OLDEST_IOS - 1; }},
      {"an iOS newer than any layout known", [](Options& o) { o.ios = NEWEST_IOS + 1; }},
  };
  for (const auto& [what, change] : cases) {
    ae::test::TempDir dir;
    Options o;
    change(o);
    EXPECT_THROW(write_sample_phone(dir / "phone", o), std::invalid_argument) << what;
    // The target must not even be created, so options have to be checked before the first write.
    EXPECT_FALSE(std::filesystem::exists(dir / "phone")) << what;
  }
}

TEST(SampleOptions, RefusesAFolderThatHoldsSomething) {
  ae::test::TempDir dir;
  ae::test::write_file(dir / "phone" / "keep.txt", "mine");
  // A runtime_error, unlike the invalid_argument for bad options: the options are fine here, but
  // the target is not empty.
  EXPECT_THROW(write_sample_phone(dir / "phone", Options{}), std::runtime_error);
  EXPECT_EQ(ae::test::read_file(dir / "phone" / "keep.txt"), "mine");
  EXPECT_FALSE(std::filesystem::exists(dir / "phone" / "PhotoData"));
}

}  // namespace
}  // namespace samplelib::test
