/*
 * Keeps the records that let an interrupted copy be continued. A stamp is stored as text, the size
 * and, when known, the modification time after one space; resume_offset trusts a partial file only
 * if the stamp beside it equals the phone file's present one.
 */
#include "engine/device/partial_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"

namespace ae {
namespace fs = std::filesystem;

// Appends to the full name: "Photos.sqlite-wal" becomes "Photos.sqlite-wal.part", and its size
// file "Photos.sqlite-wal.part.size".
fs::path partial_path(const fs::path& target) {
  fs::path p = target;
  p += ".part";
  return p;
}

fs::path size_file_path(const fs::path& partial) {
  fs::path p = partial;
  p += ".size";
  return p;
}

namespace {

// Nineteen digits at most, because 9999999999999999999 still fits in 64 bits and std::stoull then
// cannot overflow.
std::optional<std::uint64_t> whole_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoull(std::string(digits));
}

}  // namespace

std::optional<FileStamp> recorded_stamp(const fs::path& file) {
  std::ifstream in(platform::long_path(file), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  const std::string_view trimmed = std::string_view(text).substr(first, last - first + 1);
  const auto space = trimmed.find(' ');
  const auto size = whole_number(trimmed.substr(0, space));
  if (!size) return std::nullopt;
  // A single number is a valid stamp without a time. It equals only a phone stamp that has no time
  // either.
  if (space == std::string_view::npos) return FileStamp{*size, std::nullopt};
  const auto mtime = whole_number(trimmed.substr(space + 1));
  if (!mtime) return std::nullopt;
  return FileStamp{*size, *mtime};
}

std::uint64_t resume_offset(const fs::path& partial, const FileStamp& stamp) {
  std::error_code ec;
  if (!fs::exists(platform::status(partial, ec)) || recorded_stamp(size_file_path(partial)) != stamp) return 0;
  const auto have = platform::file_size(partial, ec);
  // With a stamp size of 100, a partial of 40 bytes resumes at 40 and one of 120 starts over at 0.
  return !ec && have <= stamp.size ? have : 0;
}

void write_stamp(const fs::path& file, const FileStamp& stamp) {
  _drop_link_before_write(file);
  platform::LocalFile f(file, platform::LocalFile::Mode::truncate);
  const std::string text = std::to_string(stamp.size) + (stamp.mtime ? " " + std::to_string(*stamp.mtime) : "");
  f.write(text.data(), text.size());
  f.close();
}

void write_size_file(const fs::path& partial, const FileStamp& stamp) { write_stamp(size_file_path(partial), stamp); }

}  // namespace ae
