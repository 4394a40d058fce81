#pragma once
// The partial file that receives a phone file's bytes (the target's name followed by ".part") and
// its size file (the partial file's name followed by ".size"), which records the phone file's size
// in decimal digits so that a later attempt knows whether the partial file belongs to it.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ae {

std::filesystem::path partial_path(const std::filesystem::path& target);
std::filesystem::path size_file_path(const std::filesystem::path& partial);

// The size a size file records, when it holds a whole number (white space around it allowed).
std::optional<std::uint64_t> recorded_size(const std::filesystem::path& size_file);

// Where an earlier attempt at a phone file of `size` bytes stopped: the partial file's length when
// the size file records `size` and the partial file is not longer; otherwise 0, to start afresh.
std::uint64_t resume_offset(const std::filesystem::path& partial, std::uint64_t size);

// Writes the size file of `partial` (dropping any link at its name first).
void write_size_file(const std::filesystem::path& partial, std::uint64_t size);

}  // namespace ae
