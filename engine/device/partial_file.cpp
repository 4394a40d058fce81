/*
 * Lets a copy that was cut short go on where its data is known to be good. Beside the partial file
 * lie a stamp of the source's size and time and, for longer copies, a mark of how many bytes were
 * flushed to disk. resume_offset weighs these into a starting point, open_partial cuts the file to
 * it, and after_chunk moves the mark on during the copy. start_afresh has to run before new data
 * is written from zero, or an old mark would vouch for bytes it never covered.
 */
#include "engine/device/partial_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/long_path.h"
#include "engine/platform/link_guards.h"
#include "engine/platform/local_file.h"

namespace ae {
namespace fs = std::filesystem;

// Appends to the full name and does not replace the extension, so a.jpg and a.png get separate
// partial files, a.jpg.part and a.png.part.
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

fs::path flushed_mark_path(const fs::path& partial) {
  fs::path p = partial;
  p += ".flushed";
  return p;
}

bool is_resume_file(std::string_view name) {
  for (const std::string_view suffix : {".part", ".part.size", ".part.flushed", ".part.flushed.tmp"})
    if (name.ends_with(suffix)) return true;
  return false;
}

namespace {

std::optional<std::uint64_t> whole_number(std::string_view digits) {
  // Nineteen digits always fit in 64 bits, so stoull cannot overflow. The digit check also turns
  // away signs and spaces, which stoull would accept.
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoull(std::string(digits));
}

}  // namespace

// Reads back what stamp_text writes: "2048 1700" gives size 2048 and time 1700, "2048" a size
// without a time. Anything else, even two spaces between the numbers, gives no stamp, and
// resume_offset then starts at zero.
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
  if (space == std::string_view::npos) return FileStamp{*size, std::nullopt};
  const auto mtime = whole_number(trimmed.substr(space + 1));
  if (!mtime) return std::nullopt;
  return FileStamp{*size, *mtime};
}

namespace {

constexpr std::uint64_t PAGE = 4096;
constexpr std::uint64_t SCAN_BLOCK = 1048576;

// The partial file's length less the whole pages of NUL bytes at its end. After a power cut a file
// keeps the length the system had given it and reads zeros where its last writes had not reached
// the disk; resuming after them would build a photo with a hole that its record then vouches for.
// A page of zeros that is real data is merely fetched again.
std::uint64_t without_lost_tail(const fs::path& partial, std::uint64_t length) {
  std::ifstream in(platform::long_path(partial), std::ios::binary);
  std::vector<char> block(SCAN_BLOCK);
  for (std::uint64_t end = length; end > 0;) {
    // Walks backwards in aligned blocks, so only the first one read can be short: for a length of
    // 1048586 it reads 10 bytes, then a full block.
    const std::uint64_t start = (end - 1) / SCAN_BLOCK * SCAN_BLOCK;
    const auto n = static_cast<std::size_t>(end - start);
    if (!in.seekg(static_cast<std::streamoff>(start)) || !in.read(block.data(), static_cast<std::streamsize>(n)))
      return 0;  // unreadable: start afresh
    // A short block fills only the front of the buffer; the search skips the unused rest, which
    // may hold anything.
    const auto last = std::find_if(block.rbegin() + static_cast<std::ptrdiff_t>(SCAN_BLOCK - n), block.rend(),
                                   [](char c) { return c != '\0'; });
    if (last != block.rend()) {
      const std::uint64_t at = start + static_cast<std::uint64_t>(block.rend() - last - 1);
      // Keeps the whole page that holds the last non-zero byte. With that byte at 5000 the result
      // is 8192, or 6000 if the file is only that long.
      return std::min(length, (at / PAGE + 1) * PAGE);
    }
    end = start;
  }
  return 0;
}

std::optional<std::uint64_t> flushed_mark(const fs::path& partial) {
  std::ifstream in(platform::long_path(flushed_mark_path(partial)), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return whole_number(text);
}

}  // namespace

std::uint64_t resume_offset(const fs::path& partial, const FileStamp& stamp) {
  std::error_code ec;
  // A source whose size or time has changed no longer matches, and its old bytes must not be
  // joined to new ones.
  if (!fs::exists(platform::status(partial, ec)) || recorded_stamp(size_file_path(partial)) != stamp) return 0;
  const auto have = platform::file_size(partial, ec);
  if (ec || have > stamp.size) return 0;
  // Bytes past the mark are not trusted: with a mark of 3000000 and 5000000 bytes present, the
  // copy resumes at 3000000. The scan for zeros serves only when no mark can be read.
  if (const auto mark = flushed_mark(partial)) return std::min(*mark, have);
  return without_lost_tail(partial, have);
}

void start_afresh(const fs::path& partial, const FileStamp& stamp) {
  const fs::path mark = flushed_mark_path(partial);
  std::error_code ec;
  if (fs::exists(platform::symlink_status(mark, ec))) {
    platform::remove(mark);
    // Makes the removal last before the new stamp is written; otherwise a power cut could leave
    // the new stamp beside the old mark.
    platform::flush_folder(mark.parent_path());
  }
  write_size_file(partial, stamp);
}

void remove_resume_files(const fs::path& partial) {
  std::error_code ignored;
  platform::remove(size_file_path(partial), ignored);
  platform::remove(flushed_mark_path(partial), ignored);
}

void FlushedMark::after_chunk(std::size_t chunk, std::uint64_t length) {
  // The length includes the newest chunk, which the mark leaves out: 5000000 less a chunk of
  // 1000000 gives 4000000. The result must not drop below marked_, as the unsigned difference
  // would wrap.
  const std::uint64_t confirmed = length - chunk;
  if (confirmed - marked_ < FLUSH_EVERY) return;
  // Has to come before the mark is written, or a power cut could leave a mark for bytes that never
  // reached the disk.
  partial_.sync();
  platform::write_atomically(flushed_mark_path(partial_.path()), std::to_string(confirmed));
  marked_ = confirmed;
}

platform::LocalFile open_partial(const fs::path& partial, std::uint64_t offset) {
  if (offset == 0) return platform::LocalFile(partial, platform::LocalFile::Mode::truncate);
  platform::LocalFile file(partial, platform::LocalFile::Mode::append);
  // Drops the tail beyond the offset, so that appended data starts exactly there.
  file.truncate(offset);
  return file;
}

std::string stamp_text(const FileStamp& stamp) {
  return std::to_string(stamp.size) + (stamp.mtime ? " " + std::to_string(*stamp.mtime) : "");
}

void write_stamp(const fs::path& file, const FileStamp& stamp) {
  // Done before opening, since truncating through a link would overwrite the file it points to.
  _drop_link_before_write(file);
  platform::LocalFile f(file, platform::LocalFile::Mode::truncate);
  const std::string text = stamp_text(stamp);
  f.write(text.data(), text.size());
  f.close();
}

void write_size_file(const fs::path& partial, const FileStamp& stamp) { write_stamp(size_file_path(partial), stamp); }

}  // namespace ae
