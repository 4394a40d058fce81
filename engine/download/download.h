#pragma once
// Fetching one phone file into its place in the cache, through its partial file, with resume of
// large files, retries of failed transfers and patience with short-lived locks on the PC side.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/device/device_services.h"
#include "engine/download/content_hash.h"

namespace ae {

// Files of at least this size resume from their partial file; smaller ones start from byte 0.
inline constexpr std::uint64_t RESUME_MIN = 20971520;

// Whether `local` holds a complete copy of a phone file of the listed `size`: download() fetches
// nothing then.
bool is_fetched(const std::filesystem::path& local, std::uint64_t size);

// Brings the phone file `remote` of the listed `size` to `local`. Returns false when `local` was
// complete already, true when this call fetched it. A failed transfer is tried `retries` times in
// all; a PC-side failure that retrying cannot fix ends with LocalIOError, a stop with Cancelled
// (the partial file stays for the next run). The file is put in place only once the phone
// confirmed its end. `fetched`, when given, receives the size and hash of a file this call
// fetched, taken from the bytes as they streamed in (and, for a resumed file, from the part that
// was on disk already).
bool download(AfcClient& afc, const std::string& remote, const std::filesystem::path& local, std::uint64_t size,
              int retries = 3, FileDigest* fetched = nullptr);

}  // namespace ae
