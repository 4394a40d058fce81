/*
 * Runs SQL on a database opened read-only and returns all rows as optional strings, so that tests
 * can compare plain values; any SQLite error becomes an exception.
 */
#include "tests/samplelib/sqlite_query.h"

#include <stdexcept>

namespace samplelib::test {

ReadConnection::ReadConnection(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually hands out a handle even when opening fails, so db_ takes it before the check
  // can throw.
  db_.reset(db);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
}

std::vector<Row> ReadConnection::query(const std::string& sql) const {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db_.get()));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  std::vector<Row> rows;
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(raw); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
      // Keeps NULL apart from empty text.
      row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_.get()));
  return rows;
}

long long ReadConnection::number(const std::string& sql) const {
  const std::vector<Row> rows = query(sql);
  // Refuses anything but one row with a non-null first value, so a mistaken query cannot pass as
  // 0.
  if (rows.size() != 1 || rows[0].empty() || !rows[0][0]) throw std::runtime_error("no single value: " + sql);
  return std::stoll(*rows[0][0]);
}

}  // namespace samplelib::test
