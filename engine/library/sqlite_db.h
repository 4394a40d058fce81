#pragma once
// A small RAII layer over the SQLite C API.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "engine/library/reader_leftovers.h"

namespace ae {

// A database error: its text names the file and says what went wrong (db_messages.h).
class DbError : public std::runtime_error {
 public:
  DbError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// One value as the database gives it. Blobs are read as their bytes.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

bool is_null(const DbValue& v);
// The integer a value stands for: an integer, or a floating value with no fraction.
std::optional<std::int64_t> as_key(const DbValue& v);
// The value's plain text form; absent for null.
std::optional<std::string> as_text(const DbValue& v);
// Numeric equality: a floating 1.0 equals 1; text and null equal no number.
bool equals_number(const DbValue& v, std::int64_t n);

// Identifier quoting for every name that comes out of the database.
std::string _qi(std::string_view name);

// The work one statement may do, counted in steps of SQLite's virtual machine. The largest
// statement of a read of 100,000 photos in 2,000 albums (300,000 memberships) takes about four
// million steps; the bound leaves room for libraries hundreds of times that size, and stops a
// damaged or crafted file that would make a query run on (a runaway join) within seconds.
struct WorkBudget {
  static constexpr int STEPS_PER_CHECK = 10'000;
  static constexpr std::uint64_t MAX_STEPS = 1'000'000'000;
  std::uint64_t limit = MAX_STEPS;
  std::uint64_t spent = 0;  // by the statement that is running
  std::function<void()> on_check;  // at every check, for the progress of a long statement
};

class Statement {
 public:
  // `file` is the database file as errors name it.
  Statement(sqlite3* db, WorkBudget& budget, const std::string& file, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Advances to the next row; false when there is none.
  bool step();
  int column_count() const;
  DbValue column(int i) const;
  // The column's plain text form without building a DbValue; absent for null.
  std::optional<std::string> text(int i) const;

 private:
  sqlite3* db_;
  WorkBudget& budget_;
  const std::string& file_;
  std::uint64_t spent_ = 0;  // this statement's share, carried across its steps
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens an existing file read-only, with SQLite's defences for files from elsewhere: nothing in
  // the file's schema is trusted to run functions with side effects, no extension can be loaded,
  // the file cannot be written, and every statement's work is bounded (WorkBudget). A
  // write-ahead log beside the file is read too; the companions that only the reading created
  // are removed again on closing (ReaderLeftovers). A path that names no file opens as an empty
  // database without creating anything.
  explicit Database(const std::filesystem::path& file, std::uint64_t max_steps = WorkBudget::MAX_STEPS);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Statement prepare(std::string_view sql) const { return Statement(db_, budget_, file_, sql); }
  // Called every STEPS_PER_CHECK steps of any statement, while it works between its rows (a scan
  // that skips most rows, a sort); a failure inside it is ignored.
  void while_working(std::function<void()> fn) { budget_.on_check = std::move(fn); }

 private:
  std::string file_;  // as given, in UTF-8
  std::optional<ReaderLeftovers> leftovers_;
  sqlite3* db_ = nullptr;
  mutable WorkBudget budget_;
};

}  // namespace ae
