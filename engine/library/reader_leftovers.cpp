/*
 * Compares the companion files present at construction with those present later, and deletes only
 * newcomers.
 */
#include "engine/library/reader_leftovers.h"

#include "engine/platform/file_system.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// Appends to the whole name, extension included: "a.sqlite" becomes "a.sqlite-wal".
fs::path with_suffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Looks at the link itself, so a dangling symbolic link still counts as an existing name.
bool name_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(platform::symlink_status(p, ec));
}

}  // namespace

ReaderLeftovers::ReaderLeftovers(const fs::path& database)
    : companions_{with_suffix(database, "-wal"), with_suffix(database, "-shm")} {
  for (std::size_t i = 0; i < companions_.size(); ++i) existed_[i] = name_exists(companions_[i]);
}

void ReaderLeftovers::remove_new() const {
  std::error_code ec;
  const fs::path& log = companions_[0];
  if (!existed_[0] && name_exists(log)) {
    // A size that cannot be read is treated like a log with content: both files stay.
    if (platform::file_size(log, ec) != 0 || ec) return;  // someone else's log: keep it and its index
    platform::remove(log, ec);
  }
  if (!existed_[1] && name_exists(companions_[1])) platform::remove(companions_[1], ec);
}

}  // namespace ae
