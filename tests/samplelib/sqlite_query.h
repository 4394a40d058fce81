#pragma once
// Reads a generated database the way any other program would: a fresh read-only connection of the
// stock library.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace samplelib::test {

// A cell as text; none for NULL.
using Row = std::vector<std::optional<std::string>>;

class ReadConnection {
 public:
  explicit ReadConnection(const std::filesystem::path& file);
  // All rows of a statement; throws std::runtime_error with SQLite's message on failure.
  std::vector<Row> query(const std::string& sql) const;
  // One integer result.
  long long number(const std::string& sql) const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace samplelib::test
