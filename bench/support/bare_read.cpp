/*
 * Reads the phone's files one after the other through a single session and a single buffer,
 * optionally passing each chunk to a local copy before the next is read. Any failed read throws
 * and ends the whole run.
 */
#include "bench/support/bare_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "engine/device/chunk_copy.h"
#include "engine/platform/local_file.h"
#include "tests/devsim_support/phone_client.h"

namespace fs = std::filesystem;

namespace ae::bench {

namespace {

// A read-only descriptor is enough for fsync and is the way to open a folder, whose flush makes a
// rename in it durable.
void flush(const fs::path& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + name.string());
  ::close(fd);
}

}  // namespace

std::uint64_t bare_read(const std::string& udid, const std::vector<std::string>& paths, const fs::path& write_to,
                        Writes writes) {
  if (write_to.empty()) writes = Writes::none;
  auto session = test::open_session(udid);
  std::vector<char> buf(CHUNK);
  std::uint64_t total = 0;
  for (const std::string& path : paths) {
    test::AfcFile file(session.afc.get(), path);
    std::optional<platform::LocalFile> copy;
    // The temporary name lies in the target's own folder, so the rename stays on one file system.
    // Paths must be relative, since an absolute one would replace `write_to` in the join.
    const fs::path target = write_to / path, temporary = target.string() + ".part";
    if (writes != Writes::none) {
      fs::create_directories(target.parent_path());
      copy.emplace(writes == Writes::flushed ? temporary : target, platform::LocalFile::Mode::truncate);
    }
    // A successful read of 0 bytes marks the end, so an empty file takes one read.
    std::uint32_t got = 0;
    do {
      if (afc_file_read(session.afc.get(), file.handle(), buf.data(), static_cast<std::uint32_t>(buf.size()), &got) !=
          AFC_E_SUCCESS)
        throw std::runtime_error("read failed: " + path);
      if (copy) copy->write(buf.data(), got);
      total += got;
    } while (got > 0);
    // The bytes are flushed before the rename, so the final name never stands for unflushed data.
    if (writes == Writes::flushed) {
      copy->sync();
      copy->close();
      fs::rename(temporary, target);
      flush(target.parent_path());
    }
  }
  return total;
}

}  // namespace ae::bench
