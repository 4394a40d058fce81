#pragma once
// Copying a phone file into a local partial file, chunk by chunk.
//
// The device library can report a read as complete when the connection dropped inside its data,
// leaving garbage in the tail; only the next call fails. So a chunk counts as good only once a
// later device call succeeded: whatever ends the copy early cuts the partial file back to the
// start of the last unconfirmed chunk, and the end of the file is confirmed by one more read and
// the close before the copy counts as complete.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/device/device_services.h"
#include "engine/platform/local_file.h"

namespace ae {

// The largest single read.
inline constexpr std::size_t CHUNK = 4194304;

using ChunkCallback = std::function<void(std::string_view chunk, std::uint64_t fetched)>;

// Reads from the file's current position (which is `offset` in the file) until `size` bytes are
// in the partial file or the phone reports the end. Returns the bytes the partial file holds.
// Raises when the phone has data past `size`: the file changed since its size was taken.
// `after_chunk`, when given, runs after every chunk with the chunk's bytes and the count so far.
// The phone file is closed either way; the partial file stays open for the caller to put in place
// when the copy is complete, and is closed when it ends early.
std::uint64_t copy_device_file(DeviceFile& source, platform::LocalFile& partial, std::uint64_t offset,
                               std::uint64_t size, const ChunkCallback& after_chunk = {});

// Opens the phone file `remote`, seeks to `offset` when above 0, and copies it as
// copy_device_file does.
std::uint64_t copy_remote_file(AfcClient& afc, const std::string& remote, platform::LocalFile& partial,
                               std::uint64_t offset, std::uint64_t size,
                               const ChunkCallback& after_chunk = {});

}  // namespace ae
