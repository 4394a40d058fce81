#include "engine/platform/local_file.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/platform/crash_hook.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace ae::platform {
namespace {

[[noreturn]] void raise_errno(const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), utf8(path));
}

}  // namespace

LocalFile::LocalFile(const std::filesystem::path& path, Mode mode) : path_(path) {
#ifdef _WIN32
  // _O_BINARY keeps the runtime from turning each "\n" into "\r\n", which would change the bytes
  // and the length.
  const int flags = _O_WRONLY | _O_CREAT | _O_BINARY |
                    (mode == Mode::append ? _O_APPEND : mode == Mode::create_new ? _O_EXCL : _O_TRUNC);
  fd_ = _wopen(long_path(path).c_str(), flags, _S_IREAD | _S_IWRITE);
#else
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC |
                    (mode == Mode::append ? O_APPEND : mode == Mode::create_new ? O_EXCL : O_TRUNC);
  fd_ = ::open(path.c_str(), flags, 0666);
#endif
  if (fd_ < 0) raise_errno(path_);
  if (mode != Mode::append) count_change();  // a file created or emptied
}

LocalFile::LocalFile(LocalFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) { other.fd_ = -1; }

LocalFile::~LocalFile() {
#ifdef _WIN32
  if (fd_ >= 0) _close(fd_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

// The system may take fewer bytes than offered, so the loop moves on by what was taken. A call
// interrupted by a signal before writing anything is repeated.
void LocalFile::write(const char* data, std::size_t n) {
  while (n > 0) {
#ifdef _WIN32
    // _write returns an int, so a chunk stays at or below 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5
    // when each call takes its whole chunk.
    const int chunk = static_cast<int>(std::min<std::size_t>(n, 1u << 30));
    const int w = _write(fd_, data, static_cast<unsigned>(chunk));
#else
    const ssize_t w = ::write(fd_, data, n);
#endif
    if (w < 0) {
      if (errno == EINTR) continue;
      raise_errno(path_);
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Cutting does not move the write position. After 100 bytes cut back to 40, a write without the
// seek would land at 100 and leave zeros between.
void LocalFile::truncate(std::uint64_t length) {
#ifdef _WIN32
  const bool ok = _chsize_s(fd_, static_cast<long long>(length)) == 0 && _lseeki64(fd_, 0, SEEK_END) >= 0;
#else
  const bool ok = ::ftruncate(fd_, static_cast<off_t>(length)) == 0 && ::lseek(fd_, 0, SEEK_END) >= 0;
#endif
  if (!ok) raise_errno(path_);
}

void LocalFile::sync() {
#ifdef _WIN32
  if (_commit(fd_) != 0) raise_errno(path_);
#else
  if (::fsync(fd_) != 0) raise_errno(path_);
#endif
}

void LocalFile::close() {
  const int fd = fd_;
  // Cleared before closing, so that neither a second call nor the destructor closes the same
  // number again, even when this call throws.
  fd_ = -1;
#ifdef _WIN32
  if (fd >= 0 && _close(fd) != 0) raise_errno(path_);
#else
  if (fd >= 0 && ::close(fd) != 0) raise_errno(path_);
#endif
}

}  // namespace ae::platform
