#pragma once
// A file's modification and access times at the precision the file system keeps, on either
// platform (std::filesystem gives whole seconds only on Windows, and no access time anywhere).
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ae::test {

// A time since 1970-01-01 UTC: whole seconds rounded down, and the nanoseconds after them.
struct Stamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const Stamp&) const = default;
};

struct FileStamps {
  Stamp modified, accessed;
};

// The times of the file (following links), or nothing when they cannot be read.
std::optional<FileStamps> file_stamps(const std::filesystem::path& p);

}  // namespace ae::test
