// What the Photos app shows apart from the library, read from the columns each version of the
// phone's system has: hidden items, favourites and the frames of bursts; a missing column is a
// value that is not set. And a new phone's library, which has no photo yet.
#include <gtest/gtest.h>

#include <set>

#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "engine/library/shown_items.h"
#include "engine/run/album_review.h"
#include "tests/library/library_fixture.h"
#include "tests/support/capture.h"

namespace ae {
namespace {

// 2024-05-17 10:15:00 in seconds since 2001.
constexpr const char* BURST_TIME = "737633700";

std::string schema_with(const std::string& columns) {
  return "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY VARCHAR, ZFILENAME VARCHAR, ZTRASHEDSTATE INTEGER "
         "DEFAULT 0, ZDATECREATED TIMESTAMP, ZKIND INTEGER" + columns + ");" +
         "CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE VARCHAR, ZKIND INTEGER, ZTRASHEDSTATE INTEGER "
         "DEFAULT 0, ZPARENTFOLDER INTEGER, ZUUID VARCHAR);"
         "CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER, Z_FOK_3ASSETS INTEGER);";
}

const std::string BURST_COLUMNS = ", ZAVALANCHEUUID VARCHAR, ZAVALANCHEPICKTYPE INTEGER";
const std::string FLAG_COLUMNS = ", ZHIDDEN INTEGER, ZFAVORITE INTEGER" + BURST_COLUMNS;

// How each version flags an edit: iOS 14 to 17 with ZHASADJUSTMENTS = 1, iOS 18 and later with
// ZADJUSTMENTSSTATE above 0; none of them for a layout without either column.
enum class EditColumn { none, has_adjustments, adjustments_state };

std::string edit_columns(EditColumn c) {
  switch (c) {
    case EditColumn::has_adjustments:
      return ", ZHASADJUSTMENTS INTEGER, ZADJUSTMENTTIMESTAMP TIMESTAMP";
    case EditColumn::adjustments_state:
      return ", ZADJUSTMENTSSTATE INTEGER, ZADJUSTMENTTIMESTAMP TIMESTAMP";
    case EditColumn::none:
      break;
  }
  return "";
}

// b.HEIC and i.JPG are edited; i.JPG's state in the newer layout is 3 (an edit made elsewhere).
std::string edits_sql(EditColumn c) {
  if (c == EditColumn::has_adjustments)
    return "UPDATE ZASSET SET ZHASADJUSTMENTS = (ZFILENAME IN ('b.HEIC', 'i.JPG')), ZADJUSTMENTTIMESTAMP = 737700000;";
  if (c == EditColumn::adjustments_state)
    return "UPDATE ZASSET SET ZADJUSTMENTSSTATE = CASE ZFILENAME WHEN 'b.HEIC' THEN 1 WHEN 'i.JPG' THEN 3 ELSE 0 END;";
  return "";
}

// Trip holds a hidden photo and a favourite, Secret only a hidden favourite. Burst B1 is a pick
// and two frames set aside; burst B2 lost its pick to the trash. One photo is in no album.
std::string rows(bool flags, bool visibility) {
  struct Row {
    int pk;
    const char* file;
    int trashed, hidden, favorite;
    const char* burst;
    int pick, shown;
  };
  const Row table[] = {
      {1, "a.HEIC", 0, 1, 0, nullptr, 0, 0},    {2, "b.HEIC", 0, 0, 1, nullptr, 0, 0},
      {3, "c.HEIC", 0, 1, 1, nullptr, 0, 0},    {4, "d.HEIC", 0, 0, 0, "B1", 4 | 16, 0},
      {5, "e.HEIC", 0, 0, 0, "B1", 2, 2},        {6, "f.HEIC", 0, 0, 0, "B1", 2, 2},
      {7, "g.HEIC", 1, 0, 0, "B2", 8 | 16, 0},  {8, "h.HEIC", 0, 0, 0, "B2", 2, 2},
      {9, "i.JPG", 0, 0, 0, nullptr, 0, 0},
  };
  std::string sql;
  for (const Row& r : table) {
    sql += "INSERT INTO ZASSET (Z_PK, ZDIRECTORY, ZFILENAME, ZTRASHEDSTATE, ZDATECREATED, ZKIND";
    std::string values = std::to_string(r.pk) + ", 'DCIM/100APPLE', '" + r.file + "', " + std::to_string(r.trashed) +
                         ", " + BURST_TIME + " + " + std::to_string(r.pk) + " / 10.0, 0";
    if (flags) {
      sql += ", ZHIDDEN, ZFAVORITE, ZAVALANCHEUUID, ZAVALANCHEPICKTYPE";
      values += ", " + std::to_string(r.hidden) + ", " + std::to_string(r.favorite) + ", " +
                (r.burst ? test::quoted(r.burst) : "NULL") + ", " + std::to_string(r.pick);
    }
    if (visibility) {
      sql += ", ZVISIBILITYSTATE";
      values += ", " + std::to_string(r.shown);
    }
    sql += ") VALUES (" + values + ");";
  }
  sql += test::album_sql(10, "Trip", 2, std::nullopt, "TRIP") + test::album_sql(11, "Secret", 2, std::nullopt, "SECRET") +
         test::member_sql(10, 1) + test::member_sql(10, 2) + test::member_sql(11, 3);
  return sql;
}

std::string asset(const char* file) { return std::string("DCIM/100APPLE/") + file; }

std::vector<std::string> texts(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

TEST(ShownItems, HiddenFavouritesAndBurstsByTheColumnsOfEachVersion) {
  struct Case {
    const char* name;
    std::string columns;
    bool flags, visibility;
    EditColumn edits;
  };
  const Case cases[] = {
      {"iOS 14 to 17", FLAG_COLUMNS + ", ZVISIBILITYSTATE INTEGER", true, true, EditColumn::has_adjustments},
      {"iOS 18 and later", FLAG_COLUMNS + ", ZVISIBILITYSTATE INTEGER", true, true, EditColumn::adjustments_state},
      {"pick bits without the visibility state, no edit column", FLAG_COLUMNS, true, false, EditColumn::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LibraryFile lib(rows(c.flags, c.visibility) + edits_sql(c.edits), schema_with(c.columns + edit_columns(c.edits)));
    const AlbumIndex index = parse_albums(lib.path());
    // Secret shows none of its members, and is still an album of the phone.
    ASSERT_EQ(index.albums.size(), 2u);
    EXPECT_EQ(test::strings(*index.albums.find("Trip")), std::vector<std::string>{asset("b.HEIC")});
    EXPECT_TRUE(index.albums.find("Secret")->empty());
    EXPECT_EQ(index.album_keys.at("Secret"), "SECRET");
    EXPECT_EQ(test::strings(index.hidden_members.at("Trip")), std::vector<std::string>{asset("a.HEIC")});
    EXPECT_EQ(test::strings(index.hidden_members.at("Secret")), std::vector<std::string>{asset("c.HEIC")});

    const std::set<std::string> edited(index.edited.begin(), index.edited.end());
    const std::set<std::string> expected_edits =
        c.edits == EditColumn::none ? std::set<std::string>{} : std::set<std::string>{asset("b.HEIC"), asset("i.JPG")};
    EXPECT_EQ(edited, expected_edits);

    const ShownItems shown = shown_items(index);
    EXPECT_EQ(texts(shown.hidden), (std::vector<std::string>{asset("a.HEIC"), asset("c.HEIC")}));
    // A hidden favourite is only hidden.
    EXPECT_EQ(texts(shown.favorites), std::vector<std::string>{asset("b.HEIC")});
    // B2's pick is in the trash: its other frame stands for the burst.
    EXPECT_EQ(texts(shown.unsorted), (std::vector<std::string>{asset("d.HEIC"), asset("h.HEIC"), asset("i.JPG")}));
    EXPECT_EQ(shown.library.size(), 4u);
    ASSERT_EQ(shown.bursts.size(), 1u);
    EXPECT_EQ(shown.bursts[0].name, "Burst 20240517_101500");
    EXPECT_EQ(texts(shown.bursts[0].frames), (std::vector<std::string>{asset("e.HEIC"), asset("f.HEIC")}));
  }
}

TEST(ShownItems, WithoutTheColumnsEverythingIsShown) {
  test::LibraryFile lib(rows(false, false), schema_with(""));
  const AlbumIndex index = parse_albums(lib.path());
  EXPECT_EQ(test::strings(*index.albums.find("Trip")), (std::vector<std::string>{asset("a.HEIC"), asset("b.HEIC")}));
  EXPECT_TRUE(index.hidden_members.empty());
  const ShownItems shown = shown_items(index);
  EXPECT_TRUE(shown.hidden.empty());
  EXPECT_TRUE(shown.favorites.empty());
  EXPECT_TRUE(shown.bursts.empty());
  EXPECT_EQ(shown.library.size(), index.all_files.size());
}

TEST(ShownItems, TwoBurstsOfOneSecondKeepApartAndABurstWithoutATimeIsNamedByItsIdentity) {
  std::string sql;
  const char* bursts[] = {"AAAA1111-X", "AAAA1111-X", "BBBB2222-Y", "BBBB2222-Y", "CCCC3333-Z", "CCCC3333-Z"};
  for (int pk = 1; pk <= 6; ++pk) {
    const std::string date = pk <= 4 ? BURST_TIME : "NULL";
    sql += "INSERT INTO ZASSET (Z_PK, ZDIRECTORY, ZFILENAME, ZDATECREATED, ZAVALANCHEUUID, ZAVALANCHEPICKTYPE, "
           "ZVISIBILITYSTATE) VALUES (" + std::to_string(pk) + ", 'DCIM/100APPLE', 'IMG_" + std::to_string(pk) +
           ".HEIC', " + date + ", '" + bursts[pk - 1] + "', " + (pk % 2 ? "20" : "2") + ", " + (pk % 2 ? "0" : "2") +
           ");";
  }
  test::LibraryFile lib(sql + test::album_sql(10, "Trip") + test::member_sql(10, 1),
                        schema_with(FLAG_COLUMNS + ", ZVISIBILITYSTATE INTEGER"));
  const ShownItems shown = shown_items(parse_albums(lib.path()));
  std::vector<std::string> names;
  for (const BurstGroup& b : shown.bursts) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Burst 20240517_101500", "Burst 20240517_101500 (2)", "Burst CCCC3333"}));
}

// A hidden photo stays hidden in a shared album too; a favourite in the trash is in no folder.
TEST(ShownItems, AHiddenSharedCopyIsOnlyHiddenAndATrashedFavouriteIsNowhere) {
  std::string sql;
  const char* rows_sql[] = {
      "(1, 'PhotoData/PhotoCloudSharingData/1000/A/100CLOUD', 'a.JPG', 0, 1, 0)",
      "(2, 'PhotoData/PhotoCloudSharingData/1000/A/100CLOUD', 'b.JPG', 0, 0, 0)",
      "(3, 'DCIM/100APPLE', 'c.JPG', 1, 0, 1)",
  };
  for (const char* r : rows_sql)
    sql += std::string("INSERT INTO ZASSET (Z_PK, ZDIRECTORY, ZFILENAME, ZTRASHEDSTATE, ZHIDDEN, ZFAVORITE) VALUES ") + r + ";";
  test::LibraryFile lib(sql + test::album_sql(10, "Shared", 1505, std::nullopt, "S") + test::member_sql(10, 1) +
                            test::member_sql(10, 2),
                        schema_with(FLAG_COLUMNS));
  const AlbumIndex index = parse_albums(lib.path());
  ASSERT_EQ(index.shared_albums.size(), 1u);
  EXPECT_EQ(test::strings(index.shared_albums.begin()->second),
            std::vector<std::string>{"PhotoData/PhotoCloudSharingData/1000/A/100CLOUD/b.JPG"});
  const ShownItems shown = shown_items(index);
  EXPECT_EQ(texts(shown.hidden), std::vector<std::string>{"PhotoData/PhotoCloudSharingData/1000/A/100CLOUD/a.JPG"});
  EXPECT_TRUE(shown.favorites.empty());
  EXPECT_TRUE(shown.library.empty());  // shared copies are not the library's
}

// A new phone: the app's own albums, no photo and no row in the join table.
TEST(ShownItems, ANewPhonesLibraryReviewsAsEmpty) {
  test::LibraryFile lib(test::album_sql(1, std::nullopt, 3999) + test::album_sql(2, "Recents", 1600) +
                        test::album_sql(3, "Favorites", 1609));
  RunOptions options;
  options.lang = "en";
  options.out = (lib.dir() / "out").string();
  set_language("en");
  test::ChannelCapture capture;
  const ReviewResult review = review_albums(lib.path(), options);
  set_language("ja");
  EXPECT_TRUE(review.index.albums.empty());
  EXPECT_TRUE(review.index.all_files.empty());
  EXPECT_TRUE(capture.logged("   0 albums / 0 photos & videos (not in any album: 0)\n")) << capture.text();
  EXPECT_FALSE(capture.logged("Please share this file")) << capture.text();
}

}  // namespace
}  // namespace ae
