#pragma once
// The partial file that receives a phone file's bytes (the target's name followed by ".part"), its
// size file (the partial file's name followed by ".size"), which records the stamp of the phone
// file so that a later attempt knows whether the partial file belongs to it, and its flushed mark
// (the partial file's name followed by ".flushed"), which records in decimal digits how far the
// partial file's data is known to be on the disk. After a power cut the system may have written a
// file's pages back in any order, leaving a hole anywhere after the last flush: a resume goes on
// from the mark, not from the file's length.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/platform/local_file.h"

namespace ae {

// What tells one version of a phone file from another: its size and, where it is known, its
// modification time. SQLite rewrites pages in place, so an edited database keeps its size.
// Written as the size in decimal digits, followed by a space and the time's digits when known;
// a file with the size alone, as older versions wrote it, therefore matches no stamp with a time.
struct FileStamp {
  std::uint64_t size = 0;
  std::optional<std::uint64_t> mtime;
  bool operator==(const FileStamp&) const = default;
};

std::filesystem::path partial_path(const std::filesystem::path& target);
std::filesystem::path size_file_path(const std::filesystem::path& partial);
std::filesystem::path flushed_mark_path(const std::filesystem::path& partial);

// Whether the name is one of the files that resume a download (a partial file, its size file, its
// flushed mark or the mark's temporary), never a phone file's copy.
bool is_resume_file(std::string_view name);

// The stamp a size file (or any stamp file) records; none when it holds anything else (white
// space around it allowed).
std::optional<FileStamp> recorded_stamp(const std::filesystem::path& file);

// Where an earlier attempt at the phone file stopped, when the size file records `stamp` and the
// partial file is not longer: its flushed mark, never beyond the partial file's length; without a
// mark that reads (a partial file of an older version), the partial file's length less the whole
// pages of zeros that a power cut leaves at its end. Otherwise 0, to start afresh.
std::uint64_t resume_offset(const std::filesystem::path& partial, const FileStamp& stamp);

// Before a partial file starts afresh for the phone file of `stamp`: its flushed mark goes, its
// removal on the disk before anything else changes, and the size file records `stamp`.
void start_afresh(const std::filesystem::path& partial, const FileStamp& stamp);

// Once the partial file took its final name: its size file and flushed mark go (best effort).
void remove_resume_files(const std::filesystem::path& partial);

// The size of the stretch after which a streaming partial file is flushed.
inline constexpr std::uint64_t FLUSH_EVERY = 67108864;

// Flushes a partial file every FLUSH_EVERY bytes while it streams in and records in its flushed
// mark, written durably, how far the flushed data reaches.
class FlushedMark {
 public:
  // For `partial`, open and positioned at `from`, which its mark (if any) does not pass.
  FlushedMark(platform::LocalFile& partial, std::uint64_t from) : partial_(partial), marked_(from) {}
  // After each chunk that the copy wrote (engine/device/chunk_copy.h), with the chunk's size and
  // the file's length now: the bytes before that chunk are confirmed. Raises std::system_error.
  void after_chunk(std::size_t chunk, std::uint64_t length);

 private:
  platform::LocalFile& partial_;
  std::uint64_t marked_;
};

// Opens the partial file to go on at `offset` (as resume_offset gave it), cutting off anything
// after it; with 0, created or emptied. Raises std::system_error.
platform::LocalFile open_partial(const std::filesystem::path& partial, std::uint64_t offset);

// A stamp as its files hold it: the size, and the modification time after a space when known.
std::string stamp_text(const FileStamp& stamp);

// Writes `stamp` into `file` (dropping any link at its name first).
void write_stamp(const std::filesystem::path& file, const FileStamp& stamp);

// Writes the size file of `partial`.
void write_size_file(const std::filesystem::path& partial, const FileStamp& stamp);

}  // namespace ae
