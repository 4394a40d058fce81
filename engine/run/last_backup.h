#pragma once
// What the last backup placed its names from, kept beside the cache's DCIM folder (LAST_BACKUP), so
// that a verify can work out the same names later without the phone: the database copy it read and
// the phone whose copy that is, whether names start with the capture date, which media-type,
// favourites and hidden folders it built, whether it placed the edits, and the special folder names of the language it ran in.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/album_export.h"
#include "engine/frame/names.h"

namespace ae {

// A database file's size and modification time, to tell whether it was fetched again since.
struct DatabaseStamp {
  std::uint64_t size = 0;
  std::int64_t time = 0;
  bool operator==(const DatabaseStamp&) const = default;
};

// None when the file cannot be read.
std::optional<DatabaseStamp> database_stamp(const std::filesystem::path& database);

struct LastBackup {
  std::filesystem::path database;  // absolute
  DatabaseStamp stamp;
  // The UDID of the phone the copy was fetched from; none for a run from a local database, and in
  // records from before copies were kept per phone.
  std::optional<std::string> phone;
  bool date_prefix = true;
  // Whether it placed the favourites and the hidden items into their folders (records of earlier
  // versions: neither).
  bool favorites = false;
  bool hidden_folder = false;
  bool edits = false;  // whether it placed the edits beside their originals (earlier versions: no)
  std::vector<std::string> media_types;  // the keys it built folders for, in MEDIA_TYPES order
  SpecialNames names;
};

// The record of a backup with these options that read `database` (fetched from `phone`), in the
// current language.
LastBackup last_backup_of(const RunOptions& options, const std::filesystem::path& database,
                          const std::optional<std::string>& phone);

// Written in one atomic step, and only when it differs from what the file holds. Raises on write
// failures.
void save_last_backup(const std::filesystem::path& cache, const LastBackup& backup);

// None when there is none, or it is no object of the shape save_last_backup writes.
std::optional<LastBackup> load_last_backup(const std::filesystem::path& cache);

}  // namespace ae
