#pragma once
// A small RAII layer over the SQLite C API.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace ae {

// A database error with SQLite's message.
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

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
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
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens an existing file read-write, so that a write-ahead log beside it is taken into account.
  // A path that names no file opens as an empty database without creating anything.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Statement prepare(std::string_view sql) const { return Statement(db_, sql); }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace ae
