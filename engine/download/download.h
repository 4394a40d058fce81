#pragma once
// Fetching one phone file into its place in the cache, through its partial file, with resume of
// large files, retries of failed transfers and patience with short-lived locks on the PC side.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/device/device_services.h"
#include "engine/download/content_hash.h"
#include "engine/platform/local_file.h"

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

// download() in halves, for a pass that puts each file in place on a second thread
// (engine/platform/flush_queue.h) while it fetches the next.
//
// A phone file whose bytes are all in its partial file, still open, and not yet in place.
struct FetchedPart {
  platform::LocalFile file;
  FileDigest digest;
};
// The transfer with its retries, as download() makes it; none when `local` is complete already.
std::optional<FetchedPart> fetch_part(AfcClient& afc, const std::string& remote, const std::filesystem::path& local,
                                      std::uint64_t size, int retries = 3);
// What follows once the partial file of `local` took its name: its size file and flushed mark go.
void part_in_place(const std::filesystem::path& local, std::uint64_t size);
// The partial file of `local`, whose data is on the disk, put in place on this thread, riding out
// short-lived locks; then part_in_place. LocalIOError when it cannot be.
void put_part_in_place(const std::filesystem::path& local, std::uint64_t size);
// The LocalIOError, when it is one, of a failure to force a partial file's data to the disk: a
// full disk at that moment is one as much as while writing.
void raise_if_fatal(const std::system_error& e, const std::filesystem::path& part);

}  // namespace ae
