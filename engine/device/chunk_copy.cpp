#include "engine/device/chunk_copy.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/frame/cancel.h"
#include "engine/frame/language.h"

namespace ae {

std::uint64_t copy_device_file(DeviceFile& source, platform::LocalFile& partial, std::uint64_t offset,
                               std::uint64_t size, const ChunkCallback& after_chunk) {
  // One buffer per thread, kept from file to file: a fresh one for every file costs a page fault
  // for each page the first read touches. Nothing beyond this one chunk is held in memory.
  static thread_local std::vector<char> buffer(CHUNK);
  std::uint64_t fetched = offset;
  std::uint64_t unconfirmed_from = offset;  // start of the last chunk no later call has confirmed
  try {
    bool ended = false;
    while (fetched < size) {
      _check_cancel();
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - fetched));
      const std::size_t got = source.read(buffer.data(), want);
      unconfirmed_from = fetched;
      if (got == 0) {
        ended = true;
        break;
      }
      partial.write(buffer.data(), got);
      fetched += got;
      if (after_chunk) after_chunk(std::string_view(buffer.data(), got), fetched);
    }
    if (!ended) {
      // Data past the listed end means the file changed since it was listed (a database that
      // grew during the fetch): the copy would be cut short. The next attempt lists it again.
      char probe = 0;
      if (source.read(&probe, 1) > 0)
        throw std::runtime_error(t("iPhone側で転送中にファイルが変わりました", "the file changed on the iPhone during the transfer"));
      unconfirmed_from = fetched;
    }
    source.close();
  } catch (...) {
    try {
      partial.truncate(unconfirmed_from);
    } catch (...) {
    }
    try {
      partial.close();
    } catch (...) {
    }
    try {
      source.close();
    } catch (...) {
    }
    throw;
  }
  return fetched;
}

std::uint64_t copy_remote_file(AfcClient& afc, const std::string& remote, platform::LocalFile& partial,
                               std::uint64_t offset, std::uint64_t size,
                               const ChunkCallback& after_chunk) {
  const auto source = afc.open_read(remote);
  if (offset > 0) source->seek(offset);
  return copy_device_file(*source, partial, offset, size, after_chunk);
}

}  // namespace ae
