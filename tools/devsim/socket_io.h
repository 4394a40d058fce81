#pragma once
// Owned file descriptors and the blocking socket I/O that every devsim service uses.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace devsim {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset();

 private:
  int fd_ = -1;
};

// Writes everything or returns false (peer gone, or the socket was shut down).
bool send_all(int fd, const void* data, size_t size, bool more = false);
bool send_all(int fd, std::string_view bytes);
// Reads exactly `size` bytes; false on end of stream or error.
bool recv_exact(int fd, void* data, size_t size);

// Listens on a UNIX stream socket whose folder must be ours and of mode 0700 (created so when
// missing). A stale socket left by a killed run is replaced; one that still answers is refused.
// Throws std::runtime_error with a readable reason.
Fd listen_unix(const std::filesystem::path& path);

// A TCP listener on a loopback address, given as "127.x.y.z:PORT" (port 0: the system picks one).
// Any other address is refused, so the simulated phone is never reachable from another machine;
// the message names the option that gave the address.
struct TcpListener {
  Fd fd;
  std::string address;  // the bound "127.x.y.z:PORT", with the port actually taken
};
TcpListener listen_tcp_loopback(std::string_view host_port, std::string_view option);

}  // namespace devsim
