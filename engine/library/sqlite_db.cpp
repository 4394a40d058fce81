#include "engine/library/sqlite_db.h"

#include <cmath>
#include <limits>

#include "engine/frame/number_text.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {

bool is_null(const DbValue& v) { return std::holds_alternative<std::monostate>(v); }

std::optional<std::int64_t> as_key(const DbValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) {
    if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9.2e18 && *d <= 9.2e18)
      return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<std::string> as_text(const DbValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return shortest_double_text(*d);
  return std::nullopt;
}

bool equals_number(const DbValue& v, std::int64_t n) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i == n;
  if (const auto* d = std::get_if<double>(&v)) return *d == static_cast<double>(n);
  return false;
}

std::string _qi(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

#ifdef _WIN32
// SQLite's own Windows file layer for "\\?\" names, which go past 260 characters.
constexpr const char* LONG_PATH_VFS = "win32-longpath";
#else
constexpr const char* LONG_PATH_VFS = nullptr;
#endif

// The database's message followed by the file it concerns, so that a user knows which one.
DbError db_error(int code, const std::string& message, std::string_view file) {
  return DbError(code, file.empty() ? message : message + ": " + std::string(file));
}

DbError db_error(sqlite3* db, int code) {
  const char* file = sqlite3_db_filename(db, "main");
  return db_error(code, sqlite3_errmsg(db), file ? file : "");
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    const DbError error = db_error(db, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw error;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw db_error(db_, rc);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

DbValue Statement::column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, i);
    case SQLITE_NULL:
      return std::monostate{};
    default: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      const int n = sqlite3_column_bytes(stmt_, i);
      return std::string(p ? p : "", static_cast<std::size_t>(n));
    }
  }
}

std::optional<std::string> Statement::text(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
    }
    default:
      return as_text(column(i));
  }
}

Database::Database(const std::filesystem::path& file) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(platform::status(file, ec));
  const std::string name = exists ? platform::utf8(platform::long_path(file)) : std::string(":memory:");
  const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE, LONG_PATH_VFS);
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw db_error(rc, message, platform::utf8(file));
  }
}

Database::~Database() { sqlite3_close_v2(db_); }

}  // namespace ae
