// Damaged and hostile Photos databases: the reader fails with a message that names the file and
// says what is wrong, in the run's language; it never writes the file, never runs what the file's
// schema holds, and stops a query that runs on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "engine/platform/paths.h"
#include "tests/library/library_fixture.h"
#include "tests/support/sql_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/samplelib/sample_phone.h"
#include "tools/samplelib/sqlite_handle.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// A real library written by samplelib, without DCIM files.
class SampleLibrary {
 public:
  SampleLibrary() { samplelib::write_sample_phone(dir_ / "phone", samplelib::Options{.write_files = false}); }
  fs::path path() const { return dir_ / "phone" / "PhotoData" / "Photos.sqlite"; }
  const test::TempDir& dir() const { return dir_; }

 private:
  test::TempDir dir_;
};

std::int64_t single_number(const fs::path& db, const std::string& sql) {
  Database d(db);
  auto st = d.prepare(sql);
  if (!st.step()) throw std::runtime_error("no row: " + sql);
  return as_key(st.column(0)).value();
}

// Overwrites `length` bytes at `offset` with a pattern that is no valid page content.
void scribble(const fs::path& file, std::size_t offset, std::size_t length) {
  std::string bytes = test::read_file(file);
  for (std::size_t i = offset; i < offset + length && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
  test::write_file(file, bytes);
}

std::vector<std::pair<std::string, std::vector<std::string>>> albums_of(const AlbumIndex& index) {
  std::vector<std::pair<std::string, std::vector<std::string>>> albums;
  for (const auto& [path, members] : index.albums) albums.emplace_back(path, test::strings(members));
  return albums;
}

std::string error_of(const fs::path& db) {
  try {
    parse_albums(db);
  } catch (const DbError& e) {
    return e.what();
  }
  return "(read without an error)";
}

struct Damage {
  const char* name;
  std::function<void(const fs::path&)> apply;
  const char* en;  // the reason line, without the database's own detail
  const char* ja;
};

TEST(HostileDatabase, DamagedFilesEndWithAMessageNamingTheFile) {
  const Damage cases[] = {
      {"cut in half",
       [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
       "the file is damaged", "ファイルが壊れています"},
      {"cut inside its first page",
       [](const fs::path& f) { fs::resize_file(f, 1000); },
       "the file is damaged", "ファイルが壊れています"},
      {"the asset table's first page overwritten",
       [](const fs::path& f) {
         const auto page_size = single_number(f, "PRAGMA page_size");
         const auto root = single_number(f, "SELECT rootpage FROM sqlite_master WHERE name = 'ZASSET'");
         scribble(f, static_cast<std::size_t>((root - 1) * page_size), static_cast<std::size_t>(page_size));
       },
       "the file is damaged", "ファイルが壊れています"},
      {"the header overwritten",
       [](const fs::path& f) { scribble(f, 0, 100); },
       "the file is not a database, or it is damaged", "データベースのファイルではないか、壊れています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleLibrary lib;
    c.apply(lib.path());
    set_language("en");
    const std::string en = error_of(lib.path());
    EXPECT_TRUE(en.starts_with("Cannot read the Photos database: " + platform::utf8(lib.path()) + "\n   " + c.en + " ("))
        << en;
    EXPECT_TRUE(en.ends_with(")\n   Fetch it from the iPhone again: tick 'Refresh album info' (--refresh-db).")) << en;
    set_language("ja");
    const std::string ja = error_of(lib.path());
    EXPECT_TRUE(ja.starts_with("写真データベースを読めません: " + platform::utf8(lib.path()) + "\n   " + c.ja + " (")) << ja;
    EXPECT_TRUE(ja.ends_with(")\n   『アルバム情報を取り直す』（--refresh-db）で iPhone から取り直してください。")) << ja;
  }
}

// Wrongly shaped tables under the expected names: the missing column is named; values of the
// wrong type cost only their own rows.
TEST(HostileDatabase, ExpectedTablesOfTheWrongShape) {
  struct Case {
    const char* name;
    std::string schema;
    const char* column;  // named in the error; empty: reads, with `albums` albums
    std::size_t albums;
  };
  const std::string rows = "INSERT INTO ZGENERICALBUM VALUES (1, 'Trip', 2);"
                           "INSERT INTO Z_28ASSETS VALUES (1, 100), (1, 101), (1, 102);";
  const Case cases[] = {
      {"no Z_PK in the assets",
       "CREATE TABLE ZASSET (ZDIRECTORY, ZFILENAME); CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND);"
       "CREATE TABLE Z_28ASSETS (Z_28ALBUMS, Z_3ASSETS);" + rows,
       "Z_PK", 0},
      {"no ZKIND in the albums",
       "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY, ZFILENAME); CREATE TABLE ZGENERICALBUM (Z_PK "
       "INTEGER PRIMARY KEY, ZTITLE, ZK); CREATE TABLE Z_28ASSETS (Z_28ALBUMS, Z_3ASSETS);" + rows +
       "INSERT INTO ZASSET VALUES (100, 'D', 'a'), (101, 'D', 'b'), (102, 'D', 'c');",
       "ZKIND", 0},
      {"blobs, numbers and huge dates in place of texts and times",
       "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZDIRECTORY, ZFILENAME, ZDATECREATED, ZKIND);"
       "CREATE TABLE ZGENERICALBUM (Z_PK INTEGER PRIMARY KEY, ZTITLE, ZKIND, ZPARENTFOLDER);"
       "CREATE TABLE Z_28ASSETS (Z_28ALBUMS, Z_3ASSETS);"
       "INSERT INTO ZGENERICALBUM VALUES (1, x'00ff', 2, 1), (2, 42, 2.0, 'x');"
       "INSERT INTO Z_28ASSETS VALUES (1, 100), (1, 101), (2, 102);"
       "INSERT INTO ZASSET VALUES (100, x'2f2e2e', 7, 1e308, 'video'), (101, 'DCIM/D', 'b', 'soon', x'01'), "
       "(102, 'DCIM/D', 'c', -1e308, 1.5);",
       "", 2},
  };
  set_language("en");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::LibraryFile lib("", c.schema);
    if (*c.column) {
      const std::string e = error_of(lib.path());
      EXPECT_TRUE(e.starts_with("Cannot read the Photos database: " + platform::utf8(lib.path()) +
                                "\n   its tables are not shaped like a photo library's ("))
          << e;
      EXPECT_NE(e.find(c.column), std::string::npos) << e;
    } else {
      EXPECT_EQ(parse_albums(lib.path()).albums.size(), c.albums);
    }
  }
}

// What the file's schema holds never runs: a view that would count for ever and a trigger that
// would fire itself, beside the tables, change nothing in what is read; the file is not written.
TEST(HostileDatabase, ViewsAndTriggersThatWouldLoopNeverRun) {
  SampleLibrary clean;
  const AlbumIndex expected = parse_albums(clean.path());
  SampleLibrary lib;
  test::exec_sql(lib.path(),
                 "CREATE VIEW Z_99ASSETS AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                 "SELECT x AS Z_99ALBUMS, x AS Z_3ASSETS FROM n;"
                 "CREATE TRIGGER ZLOOP AFTER UPDATE ON ZASSET BEGIN UPDATE ZASSET SET ZKIND = ZKIND + 1; END;");
  const std::string bytes = test::read_file(lib.path());
  const AlbumIndex index = parse_albums(lib.path());
  EXPECT_EQ(albums_of(index), albums_of(expected));
  EXPECT_EQ(index.all_files, expected.all_files);
  EXPECT_EQ(test::read_file(lib.path()), bytes);
}

TEST(HostileDatabase, TheFileIsOpenedWithSqlitesDefences) {
  SampleLibrary lib;
  test::exec_sql(lib.path(), "CREATE VIEW ZLOADER AS SELECT load_extension('nowhere') AS x;");
  const std::string bytes = test::read_file(lib.path());
  set_language("en");
  Database db(lib.path());
  const auto failure = [&](const std::string& sql) -> std::string {
    try {
      auto st = db.prepare(sql);
      while (st.step()) {
      }
    } catch (const DbError& e) {
      return e.what();
    }
    return "(ran)";
  };
  // The schema is not trusted: a function with side effects may not run from a view.
  EXPECT_NE(failure("SELECT * FROM ZLOADER").find("(unsafe use of load_extension())"), std::string::npos);
  // Extensions cannot be loaded at all.
  EXPECT_NE(failure("SELECT load_extension('nowhere')").find("(not authorized)"), std::string::npos);
  // Nothing can be written, and the schema cannot be made writable.
  EXPECT_NE(failure("DELETE FROM ZASSET").find("(attempt to write a readonly database)"), std::string::npos);
  EXPECT_EQ(failure("PRAGMA writable_schema = ON"), "(ran)");
  EXPECT_NE(failure("UPDATE sqlite_master SET sql = ''").find("(table sqlite_master may not be modified)"),
            std::string::npos);
  EXPECT_EQ(test::read_file(lib.path()), bytes);
}

TEST(HostileDatabase, AQueryThatRunsOnIsStoppedAtTheBound) {
  SampleLibrary lib;
  set_language("en");
  Database db(lib.path(), 1'000'000);
  // A join of the assets with themselves four times over would take far longer than any read.
  auto st = db.prepare("SELECT count(*) FROM ZASSET a, ZASSET b, ZASSET c, ZASSET d, ZASSET e");
  try {
    st.step();
    FAIL() << "the query ran to its end";
  } catch (const DbError& e) {
    EXPECT_EQ(e.code(), SQLITE_INTERRUPT);
    EXPECT_EQ(std::string(e.what()),
              "Cannot read the Photos database: " + platform::utf8(lib.path()) +
                  "\n   reading it took far more work than any photo library needs, so it was stopped (the file "
                  "is damaged or crafted) (interrupted)\n   Fetch it from the iPhone again: tick 'Refresh album "
                  "info' (--refresh-db).");
  }
  // Each statement has its own budget: the next one reads as usual.
  auto count = db.prepare("SELECT count(*) FROM ZASSET");
  ASSERT_TRUE(count.step());
  EXPECT_GT(as_key(count.column(0)).value(), 0);
}

// The reader leaves the database set as it found it: a write-ahead log that a live library has is
// read and kept; the companions that only its reading created are gone again.
TEST(HostileDatabase, ReadingLeavesTheCompanionFilesAsTheyWere) {
  struct Case {
    const char* name;
    bool with_log;
    bool with_index;
  };
  const Case cases[] = {{"no companions", false, false}, {"a log only", true, false}, {"log and index", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleLibrary lib;
    const fs::path db = lib.path();
    test::exec_sql(db, "PRAGMA journal_mode = WAL;");
    const fs::path log = db.string() + "-wal", index = db.string() + "-shm";
    std::size_t expected_albums = parse_albums(db).albums.size();
    if (c.with_log) {
      // An album added by a writer that is still running: its rows are in its log only, which is
      // copied with the database as a fetch from the phone would.
      const fs::path live = lib.dir() / "live.sqlite";
      fs::copy_file(db, live);
      samplelib::Database writer(live);
      writer.exec("PRAGMA wal_autocheckpoint = 0; INSERT INTO ZGENERICALBUM (Z_PK, ZKIND, ZTRASHEDSTATE, ZTITLE, "
                  "ZUUID) VALUES (9001, 2, 0, 'Only in the log', 'LOG-1');"
                  "INSERT INTO Z_28ASSETS VALUES (9001, (SELECT min(Z_PK) FROM ZASSET WHERE ZTRASHEDSTATE = 0), 1);");
      fs::copy_file(live.string() + "-wal", log);
      if (c.with_index) fs::copy_file(live.string() + "-shm", index);
      ++expected_albums;
    }
    const std::string bytes = test::read_file(db);
    const std::string log_bytes = c.with_log ? test::read_file(log) : "";
    const AlbumIndex read = parse_albums(db);
    EXPECT_EQ(read.albums.size(), expected_albums);
    EXPECT_EQ(read.albums.contains("Only in the log"), c.with_log);
    EXPECT_EQ(test::read_file(db), bytes);
    EXPECT_EQ(fs::exists(log), c.with_log);
    if (c.with_log) {
      EXPECT_EQ(test::read_file(log), log_bytes);
    }
    EXPECT_EQ(fs::exists(index), c.with_index);
  }
}

}  // namespace
}  // namespace ae
