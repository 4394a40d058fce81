#pragma once
// The integrity record of a cache while a backup adds to it: each new entry goes to the journal at
// once, and save() folds everything into the record.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/download/integrity_record.h"
#include "engine/platform/local_file.h"

namespace ae {

class IntegrityLog {
 public:
  // Loads the record and the journal of `cache`. A damaged one is logged (with what to do) and
  // left exactly as it is; this log then records nothing, since new entries beside entries that
  // can no longer be trusted would make the record look whole.
  explicit IntegrityLog(std::filesystem::path cache);

  bool damaged() const { return damaged_; }
  // The entries of the journal that a backup which did not end left behind (killed, or the power
  // went): the files that it put in place last. Empty after a backup that ended.
  const RecordEntries& left_by_unfinished_backup() const { return unfinished_; }
  // Whether the record holds an entry for the AssetPath.
  bool has(std::string_view asset) const { return entries_.contains(asset); }

  // Records a cached file's size and hash, appending its line to the journal (created on the
  // first call, its name flushed to the disk at once: the journal is also the sign that a backup
  // did not end). Raises std::system_error when the journal cannot be written.
  void add(std::string_view asset, const FileDigest& digest);

  // Writes the record with every entry in one atomic step and removes the journal (flushed first,
  // so that a power cut at any moment leaves a whole record or a journal that reads); does nothing
  // when nothing was added since the record was last written.
  void save();

 private:
  std::filesystem::path cache_;
  RecordEntries entries_;
  RecordEntries unfinished_;
  bool damaged_ = false;
  bool unsaved_ = false;  // entries that only the journal holds
  std::optional<platform::LocalFile> journal_;
};

}  // namespace ae
