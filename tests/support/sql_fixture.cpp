/*
 * Runs SQL scripts on SQLite files and builds the INSERT statements that fill them. The statement
 * builders only return text ending in a newline, so a test can join several and pass them to
 * exec_sql in one call. Text values go through quoted, while a table name is inserted as it is.
 */
#include "tests/support/sql_fixture.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "engine/platform/paths.h"

namespace ae::test {

void exec_sql(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open(platform::utf8(db).c_str(), &raw);
  // sqlite3_open can hand back a handle even when it fails, so it is owned before rc is checked.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> handle(raw, sqlite3_close);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + db.string());
  char* err = nullptr;
  // Test files need no durability; without this every INSERT waits for the disk.
  sqlite3_exec(raw, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;", nullptr, nullptr, nullptr);
  if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // Copied before sqlite3_free releases the text.
    const std::string message = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("SQL failed: " + message);
  }
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    // A quote inside is doubled: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string asset_sql(std::int64_t pk, const std::string& file, const std::string& dir) {
  return "INSERT INTO ZASSET (Z_PK, ZDIRECTORY, ZFILENAME) VALUES (" + std::to_string(pk) + ", " + quoted(dir) + ", " +
         quoted(file) + ");\n";
}

std::string album_sql(std::int64_t pk, const std::optional<std::string>& title, int kind,
                      std::optional<std::int64_t> parent, const std::string& uuid) {
  // An absent title or parent and an empty uuid become NULL, but a title that is present and empty
  // becomes ''.
  return "INSERT INTO ZGENERICALBUM (Z_PK, ZTITLE, ZKIND, ZPARENTFOLDER, ZUUID) VALUES (" + std::to_string(pk) + ", " +
         (title ? quoted(*title) : "NULL") + ", " + std::to_string(kind) + ", " +
         (parent ? std::to_string(*parent) : "NULL") + ", " + (uuid.empty() ? "NULL" : quoted(uuid)) + ");\n";
}

std::string member_sql(std::int64_t album, std::int64_t asset, const std::string& table) {
  return "INSERT INTO " + table + " VALUES (" + std::to_string(album) + ", " + std::to_string(asset) + ", 0);\n";
}

}  // namespace ae::test
