/*
 * Turns partial socket reads and writes into all-or-nothing transfers, and sets up the UNIX and
 * loopback TCP listeners. Both listeners check the requested address before they create the
 * listening socket, then hold it in an Fd, so a throw at bind or listen closes it on the way out.
 * Setup failures throw, while the transfer functions just return false. These take plain
 * descriptors and never close them, so ownership stays with the caller.
 */
#include "tools/devsim/socket_io.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace devsim {
namespace fs = std::filesystem;

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool send_all(int fd, const void* data, size_t size, bool more) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // could end the process. MSG_MORE tells the kernel that more data follows, so a small header
    // can share a segment with its payload.
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool send_all(int fd, std::string_view bytes) { return send_all(fd, bytes.data(), bytes.size()); }

bool recv_exact(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of stream, even in the middle of a message; the bytes received so far stay in
    // the buffer.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

sockaddr_un unix_address(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  // The terminating zero needs room too, so a length equal to the array size is already too long.
  if (s.size() >= sizeof(addr.sun_path)) throw std::runtime_error("socket path too long: " + s);
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

void require_private_folder(const fs::path& dir) {
  // lstat looks at the entry itself, so a symbolic link to a suitable folder is refused. A folder
  // made here is read again and passes the same checks.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || ::mkdir(dir.c_str(), 0700) != 0 || ::lstat(dir.c_str(), &st) != 0)
      throw std::runtime_error("cannot create socket folder " + dir.string() + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700)
    throw std::runtime_error("socket folder " + dir.string() + " must be a folder of ours with mode 0700");
}

// A socket file outlives its process, so its presence proves nothing; a successful connect shows
// that a server still accepts there.
bool someone_listens(const sockaddr_un& addr) {
  Fd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return probe && ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

}  // namespace

Fd listen_unix(const fs::path& path) {
  const fs::path abs = fs::absolute(path);
  require_private_folder(abs.parent_path());
  const sockaddr_un addr = unix_address(abs);
  struct stat st {};
  // bind fails on an existing path, so a leftover socket is unlinked first. A regular file, folder
  // or link is refused, not deleted.
  if (::lstat(abs.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || someone_listens(addr))
      throw std::runtime_error(abs.string() + " exists and is in use");
    ::unlink(abs.c_str());
  }
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.get(), 64) != 0)
    throw std::runtime_error("cannot listen on " + abs.string() + ": " + std::strerror(errno));
  return fd;
}

TcpListener listen_tcp_loopback(std::string_view host_port, std::string_view option) {
  const size_t colon = host_port.rfind(':');
  const std::string host(host_port.substr(0, colon == std::string_view::npos ? 0 : colon));
  const std::string port_text(colon == std::string_view::npos ? std::string_view() : host_port.substr(colon + 1));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Five digits at most keep stoul from overflowing; 99999 gets through here and fails the range
  // check below. Text without a colon leaves the port empty and is refused too.
  const bool digits = !port_text.empty() && port_text.size() <= 5 &&
                      port_text.find_first_not_of("0123456789") == std::string::npos;
  const unsigned long port = digits ? std::stoul(port_text) : 0;
  if (!digits || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1)
    throw std::runtime_error(std::string(option) + " wants 127.0.0.1:PORT, not " + std::string(host_port));
  if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127)
    throw std::runtime_error(std::string(option) + " listens on a loopback address (127.x.x.x) only, not " + host);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.get(), 64) != 0)
    throw std::runtime_error("cannot listen on " + std::string(host_port) + ": " + std::strerror(errno));
  socklen_t len = sizeof addr;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  return TcpListener{std::move(fd), host + ":" + std::to_string(ntohs(addr.sin_port))};
}

}  // namespace devsim
