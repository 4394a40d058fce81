#pragma once
// The partial file that receives a phone file's bytes (the target's name followed by ".part") and
// its size file (the partial file's name followed by ".size"), which records the stamp of the
// phone file so that a later attempt knows whether the partial file belongs to it.
#include <cstdint>
#include <filesystem>
#include <optional>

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

// The stamp a size file (or any stamp file) records; none when it holds anything else (white
// space around it allowed).
std::optional<FileStamp> recorded_stamp(const std::filesystem::path& file);

// Where an earlier attempt at the phone file stopped: the partial file's length when the size
// file records `stamp` and the partial file is not longer, less the whole pages of zeros that a
// power cut leaves at its end; otherwise 0, to start afresh.
std::uint64_t resume_offset(const std::filesystem::path& partial, const FileStamp& stamp);

// Opens the partial file to go on at `offset` (as resume_offset gave it), cutting off anything
// after it; with 0, created or emptied. Raises std::system_error.
platform::LocalFile open_partial(const std::filesystem::path& partial, std::uint64_t offset);

// Writes `stamp` into `file` (dropping any link at its name first).
void write_stamp(const std::filesystem::path& file, const FileStamp& stamp);

// Writes the size file of `partial`.
void write_size_file(const std::filesystem::path& partial, const FileStamp& stamp);

}  // namespace ae
