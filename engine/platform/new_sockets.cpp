#include "engine/platform/new_sockets.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <string>
#else
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#endif

namespace ae::platform {

#ifdef _WIN32

namespace {

constexpr int MOBILE_DEVICE_SERVICE_PORT = 27015;
// Socket handles are small multiples of four in a process like ours.
constexpr std::uintptr_t LAST_HANDLE = 0x10000;

// The port the device library reaches the service on: USBMUXD_SOCKET_ADDRESS's, else 27015.
u_short service_port() {
  const char* address = std::getenv("USBMUXD_SOCKET_ADDRESS");
  if (address) {
    const std::string text = address;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
      const int port = std::atoi(text.c_str() + colon + 1);
      if (port > 0 && port < 65536) return static_cast<u_short>(port);
    }
  }
  return MOBILE_DEVICE_SERVICE_PORT;
}

bool to_service(SOCKET s, u_short port) {
  sockaddr_storage peer{};
  int size = sizeof peer;
  if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.ss_family != AF_INET) return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
  return ntohl(in->sin_addr.s_addr) >> 24 == 127 && ntohs(in->sin_port) == port;
}

}  // namespace

// Windows has no list of a process's sockets to take a note of: the handles are probed, and only
// those to the service's port are shut (the service's connections all belong to the one job that
// talks to the phone).
NewSockets::NewSockets() = default;

void NewSockets::shut_down() {
  const u_short port = service_port();
  for (std::uintptr_t handle = 4; handle < LAST_HANDLE; handle += 4) {
    const auto s = static_cast<SOCKET>(handle);
    int type = 0;
    int size = sizeof type;
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) != 0 || type != SOCK_STREAM) continue;
    if (to_service(s, port)) shutdown(s, SD_BOTH);
  }
}

#else

namespace {

template <class Each>
void for_each_socket(Each each) {
  auto visit = [&](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) each(fd, static_cast<std::uint64_t>(st.st_ino));
  };
  // Linux lists the open descriptors; elsewhere they are probed up to the limit.
  std::error_code error;
  std::vector<int> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
    open.push_back(std::atoi(entry.path().filename().c_str()));
  if (!error) {
    for (const int fd : open) visit(fd);
    return;
  }
  rlimit limit{};
  const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, 65536) : 1024;
  for (int fd = 0; fd < static_cast<int>(last); ++fd) visit(fd);
}

}  // namespace

NewSockets::NewSockets() {
  for_each_socket([&](int fd, std::uint64_t inode) { before_.insert({fd, inode}); });
}

void NewSockets::shut_down() {
  for_each_socket([&](int fd, std::uint64_t inode) {
    if (!before_.count({fd, inode})) ::shutdown(fd, SHUT_RDWR);
  });
}

#endif

}  // namespace ae::platform
