/*
 * Wraps a SQLite connection and its statements so that they are released on destruction and errors
 * become exceptions. Each Statement keeps a reference to its Database, which must outlive it:
 * sqlite3_close refuses to close a connection that still has open statements.
 */
#include "tools/samplelib/sqlite_handle.h"

#include <stdexcept>

namespace samplelib {

Database::Database(const std::filesystem::path& file) {
  // SQLite takes UTF-8 file names on every platform.
  const std::u8string name = file.u8string();
  const int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails. Its message is copied before
    // the close frees it, and the close is needed here because a constructor that throws gets no
    // destructor call.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + message);
  }
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

void Database::fail(std::string_view what) const {
  throw std::runtime_error("database error in " + std::string(what.substr(0, 80)) + ": " + sqlite3_errmsg(db_));
}

Statement::Statement(Database& db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) db.fail(sql);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) {
  if (rc != SQLITE_OK) db_.fail(sqlite3_sql(stmt_));
}

void Statement::bind(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }

void Statement::bind(int index, double value) { check(sqlite3_bind_double(stmt_, index, value)); }

void Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before the
  // step.
  check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bind(int index, std::nullopt_t) { check(sqlite3_bind_null(stmt_, index)); }

void Statement::step_and_reset() {
  const int rc = sqlite3_step(stmt_);
  sqlite3_reset(stmt_);
  // A statement that returns a row also ends up here, since anything but SQLITE_DONE counts as
  // failure.
  if (rc != SQLITE_DONE) db_.fail(sqlite3_sql(stmt_));
}

}  // namespace samplelib
