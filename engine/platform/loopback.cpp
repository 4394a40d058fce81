#include "engine/platform/loopback.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace ae::platform {

#ifdef _WIN32

bool loopback_port_open(int port, double timeout_seconds) {
  WSADATA data;
  // Winsock counts its startups, so each successful one is matched by the WSACleanup below.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  bool open = false;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s != INVALID_SOCKET) {
    u_long nonblocking = 1;
    ioctlsocket(s, FIONBIO, &nonblocking);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    // Whole seconds and the rest in microseconds: 1.5 becomes 1 and 500000.
    timeval tv{static_cast<long>(timeout_seconds), static_cast<long>((timeout_seconds - static_cast<long>(timeout_seconds)) * 1e6)};
    // Windows reports a refused connection in the failed set, which also makes select return above
    // zero; the writable test tells the two apart.
    open = select(0, nullptr, &writable, &failed, &tv) > 0 && FD_ISSET(s, &writable);
    closesocket(s);
  }
  WSACleanup();
  return open;
}

#else

bool loopback_port_open(int port, double timeout_seconds) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool open = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  // EINPROGRESS means the attempt is still under way; another error is final.
  if (!open && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(timeout_seconds * 1000)) == 1) {
      int err = 0;
      socklen_t len = sizeof err;
      // poll also wakes for a refused connection, so the socket's pending error decides: zero
      // means connected.
      open = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
  }
  ::close(s);
  return open;
}

#endif

}  // namespace ae::platform
