/*
 * Builds small SQLite libraries from SQL text and checks how the reader finds its tables and
 * columns, and how it ends when it can't. The helpers _plain_tables, _table_cols and
 * _is_virtual_table_sql are tried directly, and parse_albums is then run on the same kind of file.
 * Two kinds of failure are kept apart: missing tables end in RunAborted with a schema dump, while
 * a broken file or a missing column comes out as DbError.
 */
#include <gtest/gtest.h>

#include "engine/frame/app_dir.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "engine/library/schema.h"
#include "tests/library/library_fixture.h"
#include "tests/support/native_text.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// Registers a virtual table of a module that this SQLite does not have, as a newer phone's
// library can hold, with shadow tables that would look like a join table if they were read.
std::string unknown_module_table(const std::string& create_text) {
  // SQLite refuses CREATE VIRTUAL TABLE for a module it lacks, so the row is put into
  // sqlite_master by hand, which needs writable_schema. The shadow table's prefix differs in
  // letter case from ZSEARCH, so it is recognized only if case is ignored.
  return "PRAGMA writable_schema=ON;"
         "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', 'ZSEARCH', 'ZSEARCH', 0, " +
         test::quoted(create_text) +
         ");"
         "PRAGMA writable_schema=OFF;"
         "CREATE TABLE zsearch_CONTENT (Z_1ALBUMS INTEGER, Z_1ASSETS INTEGER);"
         "INSERT INTO zsearch_CONTENT VALUES (1, 100), (1, 101), (1, 102), (1, 103);";
}

// Asset 103 belongs to no album here. The shadow table lists all four assets, so Trip would show
// four members instead of three if the wrong table were taken for the join table.
const std::string MEMBERS = test::album_sql(1, "Trip", 2, std::nullopt, "K1") + test::asset_sql(100, "IMG_0.HEIC") +
                            test::asset_sql(101, "IMG_1.HEIC") + test::asset_sql(102, "IMG_2.HEIC") +
                            test::asset_sql(103, "IMG_3.HEIC") + test::member_sql(1, 100) + test::member_sql(1, 101) +
                            test::member_sql(1, 102);

TEST(Schema, UnknownModuleTableAndItsShadowsAreLeftOut) {
  test::LibraryFile lib(MEMBERS + unknown_module_table("CREATE VIRTUAL TABLE ZSEARCH USING nosuchmodule(a, b)") +
                        "CREATE VIEW ZVIEW AS SELECT 1;");
  {
    Database db(lib.path());
    // The view is left out too. The names come in byte order, where '_' follows the capital
    // letters, so Z_28ASSETS is last.
    EXPECT_EQ(_plain_tables(db), (std::vector<std::string>{"ZASSET", "ZGENERICALBUM", "Z_28ASSETS"}));
    // Asking for the columns of a table whose module is missing gives an empty list, not an
    // exception.
    EXPECT_TRUE(_table_cols(db, "ZSEARCH").empty());
  }
  const auto index = parse_albums(lib.path());
  ASSERT_EQ(index.albums.size(), 1u);
  EXPECT_EQ(index.albums.find("Trip")->size(), 3u);
}

TEST(Schema, VirtualTableTest) {
  // Leading blanks and letter case don't matter, but the last case shows that CREATE and VIRTUAL
  // must be exactly one space apart. A schema row without SQL text counts as not virtual.
  EXPECT_TRUE(_is_virtual_table_sql("  \n create virtual TABLE x USING fts5(a)"));
  EXPECT_FALSE(_is_virtual_table_sql("CREATE TABLE x (a)"));
  EXPECT_FALSE(_is_virtual_table_sql(std::nullopt));
  EXPECT_FALSE(_is_virtual_table_sql("CREATE  VIRTUAL TABLE x"));
}

TEST(Schema, ColumnsOfAQuotedName) {
  // A doubled quote inside a quoted SQL name stands for one quote, so the table is we"ird and its
  // first column co"l. _table_cols takes the bare name and has to do the quoting itself.
  test::LibraryFile lib("CREATE TABLE \"we\"\"ird\" (\"co\"\"l\" INTEGER, b);");
  Database db(lib.path());
  EXPECT_EQ(_table_cols(db, "we\"ird"), (std::vector<std::string>{"co\"l", "b"}));
  // The whole text must be taken as one table name, which doesn't exist. If its quote ended the
  // name early, the DROP could run, and the next check would no longer find the nine ZASSET
  // columns.
  EXPECT_TRUE(_table_cols(db, "missing\"); DROP TABLE ZASSET; --").empty());
  EXPECT_EQ(_table_cols(db, "ZASSET").size(), 9u);
}

// The only test in this suite that lets the reader give up, because that writes the shared
// schema dump beside the test program.
TEST(Schema, MissingTablesWriteTheDumpAndAbort) {
  // The line break, the tab and the 400 letters make the dump show that it folds white space to
  // one space and cuts long SQL.
  const std::string long_create = "CREATE VIRTUAL TABLE ZSEARCH USING nosuchmodule(\n\t" + std::string(400, 'x') + ")";
  // This schema replaces the fixture's usual one and has no ZASSET, which is what makes the reader
  // give up. OTHER and the shadow table are there to be absent from the dump.
  const std::string schema =
      "CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND);"
      "CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER);"
      "INSERT INTO Z_28ASSETS VALUES (1, 2);"
      "CREATE TABLE ZMOMENTASSETS (ZA);"
      "CREATE TABLE OTHER (a, b);" +
      unknown_module_table(long_create);
  test::LibraryFile lib("", schema);
  const fs::path dump = app_dir() / "schema_dump.txt";
  set_language("en");
  try {
    parse_albums(lib.path());
    FAIL() << "expected RunAborted";
  } catch (const RunAborted& e) {
    EXPECT_EQ(e.message(), "Photo/album tables (ZASSET/ZGENERICALBUM) not found.\n   Schema written to " +
                               dump.string() + ". Please share this file.");
  }
  set_language("ja");
  // The folded SQL has 49 characters before the x run, so the cut at 300 keeps 251 of the x's and
  // drops the closing bracket.
  const std::string expected =
      "ZGENERICALBUM (rows=0): Z_PK, ZTITLE, ZKIND\n"
      "ZMOMENTASSETS (rows=0): ZA\n"
      "ZSEARCH (virtual): " +
      ("CREATE VIRTUAL TABLE ZSEARCH USING nosuchmodule( " + std::string(400, 'x') + ")").substr(0, 300) +
      "\n"
      "Z_28ASSETS (rows=1): Z_28ALBUMS, Z_3ASSETS\n";
  EXPECT_EQ(test::read_file(dump), test::native_lines(expected));

  // A path that names no file ends the same way and creates nothing there.
  const fs::path nowhere = lib.dir() / "missing" / "Photos.sqlite";
  EXPECT_THROW(parse_albums(nowhere), RunAborted);
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

TEST(Schema, DamagedInputPropagatesDatabaseErrors) {
  test::TempDir dir;
  // The file exists but lacks the SQLite header, so the error is DbError and not the RunAborted
  // used for missing tables.
  test::write_file(dir / "junk.sqlite", std::string(4096, 'j'));
  EXPECT_THROW(parse_albums(dir / "junk.sqlite"), DbError);

  // A required column missing: the database's own error comes out.
  test::LibraryFile no_filename(
      "", "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY);"
          "CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND);"
          "CREATE TABLE Z_28ASSETS (Z_28ALBUMS INTEGER, Z_3ASSETS INTEGER);"
          "INSERT INTO ZASSET VALUES (100, 'D'), (101, 'D'), (102, 'D');"
          "INSERT INTO ZGENERICALBUM VALUES (1, 'Trip', 2);"
          "INSERT INTO Z_28ASSETS VALUES (1, 100), (1, 101), (1, 102);");
  try {
    parse_albums(no_filename.path());
    FAIL() << "expected a database error";
  } catch (const DbError& e) {
    // All three tables are present, so the reader gets past the table search and fails on the
    // column. The message must name it.
    EXPECT_NE(std::string(e.what()).find("ZFILENAME"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ae
