/*
 * Builds small SQLite libraries and checks which table, if any, find_join_table picks as the link
 * between albums and assets. A case adds its SQL to the rows of base_rows, detect opens the
 * resulting file, and the answer is compared together with the text written to the output channel.
 * The text matters because a silent rejection and an ambiguous choice both return nullopt. The
 * language outlasts a test, so it is set before detection and put back to Japanese after the
 * English test.
 */
#include <gtest/gtest.h>

#include "engine/frame/language.h"
#include "engine/library/join_table.h"
#include "tests/library/library_fixture.h"
#include "tests/support/capture.h"

namespace ae {
namespace {

using test::pair_rows;

// Albums 1-4 are user albums, 5 a smart album; assets are 100-159, so album and asset keys
// never overlap and each two-column table has exactly one plausible column order.
std::string base_rows() {
  std::string sql;
  for (int a = 1; a <= 4; ++a) sql += test::album_sql(a, "Album " + std::to_string(a));
  // Key 5 is a valid album key but not a user album; the cases whose pairs all start with 5 depend
  // on that difference.
  sql += test::album_sql(5, "Favorites", 1609);
  // The longest pair_rows call, 30 rows from asset 100, reaches 129, so its assets all exist here.
  // A key missing from these rows would get the whole table rejected.
  for (int s = 100; s < 160; ++s) sql += test::asset_sql(s, "IMG_" + std::to_string(s) + ".HEIC");
  return sql;
}

// The callback borrows db, so the connection has to stay open until find_join_table returns.
std::optional<JoinTable> detect(const test::LibraryFile& lib) {
  Database db(lib.path());
  return find_join_table(db, [&](const std::string& t) { return _table_cols(db, t); });
}

// Compared with the whole captured text, so the indent and the line break count too.
const std::string AMBIGUOUS_JA = "   ⚠ アルバム⇔写真の対応表を一意に特定できませんでした。\n";

struct DetectionCase {
  const char* name;
  std::string sql;
  std::optional<JoinTable> expected;
  // Separates the two kinds of nullopt: false when no table qualifies, true when several do and
  // none clearly wins.
  bool warns;
};

TEST(JoinTable, DetectionRules) {
  // Without the join table of the base schema, which would outrank every hint-less table.
  const std::string no_join = "DROP TABLE Z_28ASSETS;";
  // Two tables alike in shape and without a hint in their names, so only their rows can decide.
  const std::string hintless = no_join + "CREATE TABLE ZSTATSA (ZX INTEGER, ZY INTEGER); CREATE TABLE ZSTATSB (ZX INTEGER, ZY INTEGER);\n";
  // With equal album coverage the winner needs three times the rows: 30 against 10 passes, 29 does
  // not. In the case about user-album hits, ZSTATSA has 30 rows that all name album 1, while the
  // 10 rows of ZSTATSB cycle through albums 1 to 4. ZSTATSB leads on hits but not on rows, so the
  // result is ambiguous.
  const DetectionCase cases[] = {
      {"named join table wins with both hints",
       "CREATE TABLE ZDECOY (ZA INTEGER, ZB INTEGER);" + pair_rows("ZDECOY", 50, 1, 4, 100) +
           "INSERT INTO Z_28ASSETS VALUES (1, 100, 0), (2, 101, 0), (1, 102, 0);",
       JoinTable{"Z_28ASSETS", "Z_28ALBUMS", "Z_3ASSETS"}, false},
      {"a Z_FOK column does not count toward the four columns",
       "CREATE TABLE Z_41ASSETS (Z_41ALBUMS INTEGER, Z_3ASSETS INTEGER, ZC, ZD, Z_FOK_3ASSETS INTEGER);"
       "INSERT INTO Z_41ASSETS VALUES (1, 100, NULL, NULL, 1), (2, 101, NULL, NULL, 2), (3, 102, NULL, NULL, 3);",
       JoinTable{"Z_41ASSETS", "Z_41ALBUMS", "Z_3ASSETS"}, false},
      {"two rows are enough for a table with both hints", "INSERT INTO Z_28ASSETS VALUES (1, 100, 0), (2, 101, 0);",
       JoinTable{"Z_28ASSETS", "Z_28ALBUMS", "Z_3ASSETS"}, false},
      {"an empty table with both hints outranks hint-less tables",
       "CREATE TABLE ZSTATSA (ZX INTEGER, ZY INTEGER);" + pair_rows("ZSTATSA", 30, 1, 4, 100), JoinTable{"Z_28ASSETS", "Z_28ALBUMS", "Z_3ASSETS"}, false},
      {"two rows are never enough without both hints",
       no_join + "CREATE TABLE ZSTATS (Z_9ALBUMS INTEGER, ZY INTEGER);" + pair_rows("ZSTATS", 2, 1, 4, 100), std::nullopt, false},
      {"a table with both hints needs no user album",
       "INSERT INTO Z_28ASSETS VALUES (5, 100, 0), (5, 101, 0), (5, 102, 0);",
       JoinTable{"Z_28ASSETS", "Z_28ALBUMS", "Z_3ASSETS"}, false},
      {"a repeated pair rejects the table", "INSERT INTO Z_28ASSETS VALUES (1, 100, 0), (2, 101, 0), (1, 100, 0);",
       std::nullopt, false},
      {"a value outside the keys rejects the table", "INSERT INTO Z_28ASSETS VALUES (1, 100, 0), (2, 101, 0), (9, 102, 0);",
       std::nullopt, false},
      {"a null rejects the table", "INSERT INTO Z_28ASSETS VALUES (1, 100, 0), (2, 101, 0), (NULL, 102, 0);",
       std::nullopt, false},
      {"only non-user albums while user albums exist",
       no_join + "CREATE TABLE ZSTATS (ZX INTEGER, ZY INTEGER); INSERT INTO ZSTATS VALUES (5, 100), (5, 101), (5, 102);",
       std::nullopt, false},
      {"thirty rows beat ten", hintless + pair_rows("ZSTATSA", 30, 1, 4, 100) + pair_rows("ZSTATSB", 10, 1, 4, 100),
       JoinTable{"ZSTATSA", "ZX", "ZY"}, false},
      {"twenty-nine rows against ten is ambiguous",
       hintless + pair_rows("ZSTATSA", 29, 1, 4, 100) + pair_rows("ZSTATSB", 10, 1, 4, 100), std::nullopt, true},
      {"more user-album hits rank first, then rows cannot decide",
       hintless + pair_rows("ZSTATSA", 30, 1, 1, 100) + pair_rows("ZSTATSB", 10, 1, 4, 100), std::nullopt, true},
      {"a table name with a double quote is read, not broken",
       "CREATE TABLE \"Z_9\"\"ASSETS\" (Z_9ALBUMS INTEGER, Z_3ASSETS INTEGER);"
       "INSERT INTO \"Z_9\"\"ASSETS\" VALUES (1, 100), (2, 101), (3, 102);",
       JoinTable{"Z_9\"ASSETS", "Z_9ALBUMS", "Z_3ASSETS"}, false},
      {"whole floating keys count as keys", "INSERT INTO Z_28ASSETS VALUES (1.0, 100, 0), (2, 101.0, 0), (3, 102, 0);",
       JoinTable{"Z_28ASSETS", "Z_28ALBUMS", "Z_3ASSETS"}, false},
  };
  set_language("ja");
  for (const auto& c : cases) {
    test::LibraryFile lib(base_rows() + c.sql);
    // Starts after the library is built, so the text compared below comes from detection.
    test::ChannelCapture capture;
    EXPECT_EQ(detect(lib), c.expected) << c.name;
    EXPECT_EQ(capture.text(), c.warns ? AMBIGUOUS_JA : "") << c.name;
  }
}

TEST(JoinTable, NoneWithoutAlbumsOrAssets) {
  // The same three pairs would fit the keys of base_rows; without those rows there is no album or
  // asset for them to match, and even a table with both hints is refused.
  test::LibraryFile lib("INSERT INTO Z_28ASSETS VALUES (1, 100, 0), (2, 101, 0), (3, 102, 0);");
  EXPECT_EQ(detect(lib), std::nullopt);
}

TEST(JoinTable, AmbiguityWarningInEnglish) {
  // 12 rows against 10 is far below the 30 that a clear win would take.
  test::LibraryFile lib(base_rows() + "DROP TABLE Z_28ASSETS;" +
                        "CREATE TABLE ZSTATSA (ZX INTEGER, ZY INTEGER); CREATE TABLE ZSTATSB (ZX INTEGER, ZY INTEGER);" +
                        pair_rows("ZSTATSA", 12, 1, 4, 100) + pair_rows("ZSTATSB", 10, 1, 4, 100));
  set_language("en");
  test::ChannelCapture capture;
  EXPECT_EQ(detect(lib), std::nullopt);
  EXPECT_EQ(capture.text(), "   ⚠ Could not uniquely identify the album-asset table.\n");
  set_language("ja");
}

}  // namespace
}  // namespace ae
