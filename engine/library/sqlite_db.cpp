/*
 * Wraps a read-only SQLite connection and its prepared statements, and turns SQLite's result codes
 * into DbError. Database opens the file, applies its settings and installs a progress callback;
 * each Statement then runs against that connection and charges its work to the shared WorkBudget.
 * Cells come out as DbValue, which as_key, as_text and equals_number read without assuming the
 * stored type, since SQLite lets any column hold any type. Statements refer to the Database's
 * members, so they must be gone before it is.
 */
#include "engine/library/sqlite_db.h"

#include <cmath>
#include <limits>

#include "engine/frame/number_text.h"
#include "engine/library/db_messages.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {

bool is_null(const DbValue& v) { return std::holds_alternative<std::monostate>(v); }

// Accepts a whole number stored as a float: 5.0 gives 5, while 5.5, text and null give none.
std::optional<std::int64_t> as_key(const DbValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) {
    // The bounds lie just inside the range of int64, about 9.22e18, so the cast below cannot
    // overflow.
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

// Text never matches, not even "1" against 1, and neither does null.
bool equals_number(const DbValue& v, std::int64_t n) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i == n;
  if (const auto* d = std::get_if<double>(&v)) return *d == static_cast<double>(n);
  return false;
}

// Names cannot be bound as parameters, so they are quoted into the SQL, with inner quotes doubled:
// a"b becomes "a""b".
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
// A null name selects SQLite's default file layer.
constexpr const char* LONG_PATH_VFS = nullptr;
#endif

DbError db_error(int code, const std::string& message, std::string_view file) {
  return DbError(code, db_failure_text(code, message, file));
}

}  // namespace

Statement::Statement(sqlite3* db, WorkBudget& budget, const std::string& file, std::string_view sql)
    : db_(db), budget_(budget), file_(file) {
  budget_.spent = 0;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // The message belongs to the connection and later calls may replace it, so it is taken before
    // the clean-up. The destructor does not run when a constructor throws, hence the finalize
    // here.
    const DbError error = db_error(rc, sqlite3_errmsg(db), file_);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw error;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::step() {
  // The budget is shared by the connection, so each statement loads its own total before running
  // and saves it afterwards. Statements stepped in turn are thus not charged for one another's
  // work.
  budget_.spent = spent_;
  const int rc = sqlite3_step(stmt_);
  spent_ = budget_.spent;
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw db_error(rc, sqlite3_errmsg(db_), file_);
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
      // Text and blobs both arrive as raw bytes. The pointer is null for an empty blob, and the
      // length comes from SQLite, so embedded zero bytes survive.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      const int n = sqlite3_column_bytes(stmt_, i);
      return std::string(p ? p : "", static_cast<std::size_t>(n));
    }
  }
}

// Gives what as_text(column(i)) would, but builds the string of a text or blob cell directly,
// without a DbValue in between.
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

namespace {

// Called every STEPS_PER_CHECK steps of the running statement; a non-zero answer interrupts it.
int spend(void* budget) {
  auto& b = *static_cast<WorkBudget*>(budget);
  b.spent += WorkBudget::STEPS_PER_CHECK;
  // This runs in the middle of sqlite3_step, so the hook must not use the connection.
  if (b.on_check) {
    try {
      b.on_check();
    } catch (...) {
      // nothing may leave a callback of SQLite's; a display problem never stops the reading
    }
  }
  // Interrupting makes the running sqlite3_step fail, which Statement::step reports as a DbError.
  // Reaching the limit exactly is still allowed.
  return b.spent > b.limit ? 1 : 0;
}

// The defences that SQLite recommends for a database file of unknown origin. Returns SQLite's
// result code of the first one that fails.
int defend(sqlite3* db, WorkBudget& budget) {
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // Catches a damaged page before its cells are used, at a small cost per page.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
  // SQLite keeps the budget's address, so the budget must stay in place as long as the connection
  // is open.
  sqlite3_progress_handler(db, WorkBudget::STEPS_PER_CHECK, spend, &budget);
  return rc;
}

}  // namespace

Database::Database(const std::filesystem::path& file, std::uint64_t max_steps) : file_(platform::utf8(file)) {
  budget_.limit = max_steps;
  std::error_code ec;
  const bool exists = std::filesystem::exists(platform::status(file, ec));
  // A file that is not found is replaced by an empty in-memory database: opening succeeds, and the
  // caller finds no tables.
  const std::string name = exists ? platform::utf8(platform::long_path(file)) : std::string(":memory:");
  // Must come before the open, which may itself create the companion files.
  if (exists) leftovers_.emplace(file);
  // One thread uses a connection and its statements: no lock around every call into the library.
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, LONG_PATH_VFS);
  if (rc == SQLITE_OK) rc = defend(db_, budget_);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle, which holds the message and has to be closed;
    // without one, the text comes from the code alone.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw db_error(rc, message, file_);
  }
}

Database::~Database() {
  // Closing comes first, since remove_new expects a closed connection. With a statement still
  // alive, sqlite3_close_v2 would put off the real closing.
  sqlite3_close_v2(db_);
  if (leftovers_) leftovers_->remove_new();
}

}  // namespace ae
