#pragma once
// The bare client read loop that the device benchmarks measure against: the client library's
// read call in 4 MiB reads, nothing else.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ae::bench {

// What the loop does with each file's bytes: drops them; writes them to the disk; or writes them
// as the least that a copy which survives a power cut must do: into a temporary name, flushed,
// renamed to the file's name, the folder flushed, one file after the other.
enum class Writes { none, plain, flushed };

// Opens the phone with this UDID and reads every file whole; unless `writes` is none, also writes
// each file under its path in `write_to`. Returns the bytes read; throws std::runtime_error when a
// read fails.
std::uint64_t bare_read(const std::string& udid, const std::vector<std::string>& paths,
                        const std::filesystem::path& write_to = {}, Writes writes = Writes::plain);

}  // namespace ae::bench
