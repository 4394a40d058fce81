#include "engine/download/integrity_record.h"

#include <fstream>

#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view HEADING = "album_export integrity record 1";
constexpr std::string_view END = "end ";
constexpr std::size_t WRITE_PIECE = 1048576;

std::optional<std::uint64_t> whole_number(std::string_view digits) {
  // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so stoull cannot
  // overflow; longer numbers are refused.
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoull(std::string(digits));
}

// "check hash size path" → the entry, when the check matches the rest of the line.
std::optional<RecordEntry> parse_entry(std::string_view line) {
  const auto first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view check = line.substr(0, first), rest = line.substr(first + 1);
  if (line_check(rest) != check) return std::nullopt;
  const auto second = rest.find(' ');
  const auto third = second == std::string_view::npos ? second : rest.find(' ', second + 1);
  if (third == std::string_view::npos) return std::nullopt;
  const auto hash = parse_hex(rest.substr(0, second));
  const auto size = whole_number(rest.substr(second + 1, third - second - 1));
  const std::string_view asset = rest.substr(third + 1);
  if (!hash || !size || asset.empty()) return std::nullopt;
  return RecordEntry{asset, FileDigest{*size, *hash}};
}

// Reads the file a line at a time, never the whole of a large library's record at once: calls
// `line(text, number)` for every line that ends in "\n" (number 1 for the first), until it
// returns false. `torn` becomes the text after the last line end (empty when the file ends with
// one). False when the file is no regular file (not followed when a link) or cannot be read.
template <class Line>
bool read_lines(const fs::path& file, std::string& torn, Line&& line) {
  std::error_code ec;
  if (!fs::is_regular_file(platform::symlink_status(file, ec))) return false;
  std::ifstream in(platform::long_path(file), std::ios::binary);
  if (!in) return false;
  std::string text;
  for (std::size_t number = 1; std::getline(in, text); ++number) {
    if (in.eof()) {
      torn = std::move(text);
      break;
    }
    if (!line(std::string_view(text), number)) break;
  }
  return !in.bad();
}

// The record proper: heading, entries, end line; nothing after it.
std::optional<RecordDamage> read_record_file(const fs::path& file, RecordEntries& entries) {
  std::optional<RecordDamage> damage;
  std::size_t lines = 0, end_line = 0;
  std::string torn;
  const bool read = read_lines(file, torn, [&](std::string_view line, std::size_t number) {
    lines = number;
    if (end_line != 0) {  // a line after the end line
      damage = RecordDamage{file, end_line};
      return false;
    }
    if (number == 1) {
      if (line != HEADING) damage = RecordDamage{file, 1};
      return !damage;
    }
    if (line.starts_with(END)) {
      const auto count = whole_number(line.substr(END.size()));
      end_line = number;
      if (!count || *count != entries.size()) damage = RecordDamage{file, number};
      return !damage;
    }
    const auto entry = parse_entry(line);
    if (!entry) {
      damage = RecordDamage{file, number};
      return false;
    }
    entries.insert_or_assign(entry->asset, entry->digest);
    return true;
  });
  if (!read) return RecordDamage{file, 0};
  if (damage) return damage;
  if (lines == 0) return RecordDamage{file, 1};
  if (end_line == 0) return RecordDamage{file, lines + 1};  // cut short before its end line
  if (!torn.empty()) return RecordDamage{file, end_line};
  return std::nullopt;
}

std::optional<RecordDamage> read_journal_file(const fs::path& file, RecordEntries& entries, RecordEntries& journal) {
  // A line cut short by a crash, or the NUL bytes where a power cut lost the lines' data (never a
  // line end among them): the files of such lines are hashed again by the next backup.
  std::optional<RecordDamage> damage;
  std::string torn;
  const bool read = read_lines(file, torn, [&](std::string_view line, std::size_t number) {
    const auto entry = parse_entry(line);
    if (!entry) {
      damage = RecordDamage{file, number};
      return false;
    }
    journal.insert_or_assign(entry->asset, entry->digest);
    entries.insert_or_assign(entry->asset, entry->digest);
    return true;
  });
  if (!read) return RecordDamage{file, 0};
  return damage;
}

}  // namespace

fs::path record_path(const fs::path& cache) { return cache / platform::from_utf8(INTEGRITY_RECORD); }
fs::path journal_path(const fs::path& cache) { return cache / platform::from_utf8(INTEGRITY_JOURNAL); }

LoadedRecord load_record(const fs::path& cache) {
  LoadedRecord loaded;
  const auto read = [&](const fs::path& file, auto parse) {
    std::error_code ec;
    if (!fs::exists(platform::symlink_status(file, ec))) return false;
    loaded.exists = true;
    if (!loaded.damage) loaded.damage = parse(file);
    return true;
  };
  read(record_path(cache), [&](const fs::path& file) { return read_record_file(file, loaded.entries); });
  loaded.has_journal = read(journal_path(cache), [&](const fs::path& file) {
    return read_journal_file(file, loaded.entries, loaded.journal);
  });
  return loaded;
}

bool recordable(std::string_view asset) {
  // A "\n" would split the entry in two, and parse_entry refuses an empty path.
  return !asset.empty() && asset.find_first_of("\r\n") == std::string_view::npos;
}

std::string entry_line(std::string_view asset, const FileDigest& digest) {
  // The check covers neither itself nor the line end, matching what parse_entry compares after
  // lines_of has cut the line.
  const std::string rest = hex_text(digest.hash) + " " + std::to_string(digest.size) + " " + std::string(asset);
  return line_check(rest) + " " + rest + "\n";
}

void write_record(const fs::path& cache, const RecordEntries& entries) {
  // Written a megabyte at a time: the text of a large library's record would be a second copy of it.
  platform::write_atomically(record_path(cache), [&](platform::LocalFile& file) {
    std::string piece = std::string(HEADING) + "\n";
    const auto write = [&] {
      file.write(piece.data(), piece.size());
      piece.clear();
    };
    for (const auto& [asset, digest] : entries) {
      piece += entry_line(asset, digest);
      if (piece.size() >= WRITE_PIECE) write();
    }
    piece += std::string(END) + std::to_string(entries.size()) + "\n";
    write();
  });
}

std::string damage_text(const RecordDamage& damage) {
  const std::string file = platform::utf8(damage.file);
  const std::string line = std::to_string(damage.line);
  const std::string where = damage.line == 0 ? file : file + " (" + t(line + " 行目", "line " + line) + ")";
  return t("❌ 整合性の記録が壊れています: " + where +
               "\n   途中で切れているか、手で書き換えられています。何も変更していません。"
               "\n   記録を作り直すには、このファイルを削除してから、もう一度バックアップしてください（キャッシュ全体を読み直します）。",
           "❌ The integrity record is damaged: " + where +
               "\n   It was cut short or edited by hand. Nothing was changed."
               "\n   To start a new record, delete this file and run the backup again (it re-reads the whole cache).");
}

}  // namespace ae
