/*
 * Creates a throwaway library file by running the schema first and the extra SQL after it, which
 * may therefore fill, alter or drop the schema's tables.
 */
#include "tests/library/library_fixture.h"

namespace ae::test {

LibraryFile::LibraryFile(const std::string& extra_sql, const std::string& schema)
    : path_(dir_.path() / "Photos.sqlite") {
  exec_sql(path_, schema + extra_sql);
}

std::string pair_rows(const std::string& table, int rows, int first_album, int album_count, int first_asset) {
  std::string sql;
  for (int i = 0; i < rows; ++i)
    sql += "INSERT INTO " + table + " VALUES (" + std::to_string(first_album + i % album_count) + ", " +
           std::to_string(first_asset + i) + ");\n";
  return sql;
}

}  // namespace ae::test
