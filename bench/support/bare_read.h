#pragma once
// The bare client read loop that the device benchmarks measure against: the client library's
// read call in 4 MiB reads, nothing else.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ae::bench {

// Opens the phone with this UDID and reads every file whole; with `write_to`, also writes each
// file there under its path (the least a copy must do on top of the reads). Returns the bytes
// read; throws std::runtime_error when a read fails.
std::uint64_t bare_read(const std::string& udid, const std::vector<std::string>& paths,
                        const std::filesystem::path& write_to = {});

}  // namespace ae::bench
