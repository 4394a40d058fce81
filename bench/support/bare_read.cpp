/*
 * Reads the given files one after another over a single phone session, through one buffer of CHUNK
 * bytes that is reused for each file, so memory use does not grow with file size. With a target
 * folder, each block is written out before the next is read.
 */
#include "bench/support/bare_read.h"

#include <optional>

#include "engine/device/chunk_copy.h"
#include "engine/platform/local_file.h"
#include "tests/devsim_support/phone_client.h"

namespace fs = std::filesystem;

namespace ae::bench {

std::uint64_t bare_read(const std::string& udid, const std::vector<std::string>& paths, const fs::path& write_to) {
  auto session = test::open_session(udid);
  std::vector<char> buf(CHUNK);
  std::uint64_t total = 0;
  for (const std::string& path : paths) {
    test::AfcFile file(session.afc.get(), path);
    std::optional<platform::LocalFile> copy;
    if (!write_to.empty()) {
      fs::create_directories((write_to / path).parent_path());
      copy.emplace(write_to / path, platform::LocalFile::Mode::truncate);
    }
    std::uint32_t got = 0;
    // A read that succeeds with 0 bytes marks the end of the file, so an empty file takes one read
    // and adds nothing.
    do {
      if (afc_file_read(session.afc.get(), file.handle(), buf.data(), static_cast<std::uint32_t>(buf.size()), &got) !=
          AFC_E_SUCCESS)
        throw std::runtime_error("read failed: " + path);
      if (copy) copy->write(buf.data(), got);
      total += got;
    } while (got > 0);
  }
  return total;
}

}  // namespace ae::bench
