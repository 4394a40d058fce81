#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sql_fixture.h"
#include "tests/support/temp_dir.h"

namespace ae::test {

// A library file in a temporary folder; the schema is BASE_SCHEMA plus whatever the test adds.
class LibraryFile {
 public:
  explicit LibraryFile(const std::string& extra_sql = "", const std::string& schema = BASE_SCHEMA);
  void exec(const std::string& sql) const { exec_sql(path_, sql); }
  const std::filesystem::path& path() const { return path_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::filesystem::path path_;
};

// Rows of a two-column table: album = first_album + i % album_count, asset = first_asset + i.
std::string pair_rows(const std::string& table, int rows, int first_album, int album_count, int first_asset);

// An album's members (views into the index that read them) as strings of their own.
inline std::vector<std::string> strings(const std::vector<std::string_view>& members) {
  return {members.begin(), members.end()};
}

}  // namespace ae::test
