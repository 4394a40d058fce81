#pragma once
// The integrity record of a cache: the size and XXH3 hash of every cached file, by AssetPath, in
// the file INTEGRITY_RECORD beside the cache's DCIM folder. A backup appends the files it adds to
// INTEGRITY_JOURNAL as it goes, so that an interrupted backup loses none, and at its end folds
// them into the record, which is only ever replaced whole.
//
// Both are UTF-8 text with "\n" line ends. Each entry is one line: a check of the rest of the
// line (8 hexadecimal digits), the hash (32), the size in decimal digits and the AssetPath,
// separated by single spaces. The record starts with a heading line and ends with a line holding
// "end" and the number of entries, so that a record cut short or edited by hand is told from one
// this program wrote. The journal is only appended to: its last line may be cut short by a crash
// and is then left out, as is the tail of NUL bytes that a power cut can leave where the last lines
// had not reached the disk.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/download/content_hash.h"
#include "engine/download/record_entries.h"

namespace ae {

std::filesystem::path record_path(const std::filesystem::path& cache);
std::filesystem::path journal_path(const std::filesystem::path& cache);

// Where a record or journal stops making sense.
struct RecordDamage {
  std::filesystem::path file;
  std::size_t line = 0;  // 1 for the first line
};

struct LoadedRecord {
  RecordEntries entries;    // the record's, then the journal's over them
  RecordEntries journal;    // the journal's alone
  bool exists = false;      // a record or a journal was there
  bool has_journal = false;
  std::optional<RecordDamage> damage;  // entries are then incomplete and must not be relied on
};

// Reads the record and the journal of `cache`. Never raises on their content; a file that cannot
// be read counts as damaged at line 0. A record or journal that is not a regular file (a folder,
// a link) counts as damaged too, and is not followed.
LoadedRecord load_record(const std::filesystem::path& cache);

// One entry as written, with its line end. False from `recordable` for an AssetPath that no line
// can hold (a line break in it): such a file stays out of the record.
bool recordable(std::string_view asset);
std::string entry_line(std::string_view asset, const FileDigest& digest);

// Writes the whole record in one atomic step (the journal is left to the caller).
void write_record(const std::filesystem::path& cache, const RecordEntries& entries);

// The user's text for a damaged record, in the current language.
std::string damage_text(const RecordDamage& damage);

}  // namespace ae
