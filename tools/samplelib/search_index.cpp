/*
 * Adds a full-text table whose module SQLite does not know, in two steps. The first creates
 * ordinary tables under the names such a table would use and fills them from the album titles; the
 * second writes the table's own entry into the schema by hand.
 */
#include "tools/samplelib/search_index.h"

#include <string>

namespace samplelib {
namespace {

// shadow("idx") gives ZSEARCHINDEX_idx.
std::string shadow(std::string_view suffix) { return std::string(SEARCH_TABLE) + "_" + std::string(suffix); }

}  // namespace

void write_search_shadow_tables(Database& db, const Library& library) {
  db.exec("CREATE TABLE " + shadow("data") + " (id INTEGER PRIMARY KEY, block BLOB);\n"
          "CREATE TABLE " + shadow("idx") + " (segid, term, pgno, PRIMARY KEY(segid, term)) WITHOUT ROWID;\n"
          "CREATE TABLE " + shadow("content") + " (id INTEGER PRIMARY KEY, c0, c1);\n"
          "CREATE TABLE " + shadow("docsize") + " (id INTEGER PRIMARY KEY, sz BLOB);\n"
          "CREATE TABLE " + shadow("config") + " (k PRIMARY KEY, v) WITHOUT ROWID;\n"
          "INSERT INTO " + shadow("data") + " VALUES (1, x'000000000101');\n"
          "INSERT INTO " + shadow("idx") + " VALUES (1, x'', 2);\n"
          "INSERT INTO " + shadow("config") + " VALUES ('version', 4);\n");
  Statement content(db, "INSERT INTO " + shadow("content") + " VALUES (?, ?, ?)");
  Statement docsize(db, "INSERT INTO " + shadow("docsize") + " VALUES (?, x'0101')");
  for (const Album& a : library.albums) {
    // An untitled album gets no row in either table; a titled one has its pk as the id in both.
    if (!a.title) continue;
    content.run(a.pk, *a.title, "album");
    docsize.run(a.pk);
  }
}

void register_search_table(Database& db) {
  // Defensive mode would keep sqlite_master read-only even with writable_schema on, so it is
  // switched off first.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  const std::string name(SEARCH_TABLE);
  db.exec("PRAGMA writable_schema=ON;\n"
          "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', '" + name + "', '" + name +
          "', 0, 'CREATE VIRTUAL TABLE " + name + " USING " + std::string(SEARCH_MODULE) +
          "(title, kind, tokenize=''photos_tokenizer'', content_rowid=''id'')');\n"
          "PRAGMA writable_schema=OFF;\n");
}

}  // namespace samplelib
