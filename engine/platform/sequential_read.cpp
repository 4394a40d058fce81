/*
 * Owns one file descriptor from constructor to destructor and hands out the file's bytes in order,
 * with the descriptor's own position as the only progress kept. A caller repeats read until it
 * returns 0, since a block may be shorter than asked for before the end.
 */
#include "engine/platform/sequential_read.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ae::platform {
namespace {

[[noreturn]] void raise_errno(const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), utf8(path));
}

}  // namespace

SequentialReader::SequentialReader(const std::filesystem::path& path) : path_(path) {
#ifdef _WIN32
  // Without _O_BINARY the runtime would turn CR LF into LF and stop at a Ctrl-Z byte.
  fd_ = _wopen(long_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_SEQUENTIAL);
  if (fd_ < 0) raise_errno(path_);
#else
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) raise_errno(path_);
  // Only advice: a system that ignores it reads the file all the same.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

SequentialReader::~SequentialReader() {
#ifdef _WIN32
  _close(fd_);
#else
  ::close(fd_);
#endif
}

std::size_t SequentialReader::read(char* data, std::size_t n) {
  for (;;) {
#ifdef _WIN32
    // _read returns an int, so a larger request is cut to INT_MAX and the rest is left for the
    // next call.
    const int got = _read(fd_, data, static_cast<unsigned>(std::min<std::size_t>(n, INT_MAX)));
#else
    const ssize_t got = ::read(fd_, data, n);
#endif
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) raise_errno(path_);
  }
}

}  // namespace ae::platform
