// The phone-service check: something accepting on a loopback port, or nothing.
#include <gtest/gtest.h>

#include "engine/platform/loopback.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ae::platform {
namespace {

// A listening socket on 127.0.0.1 with a port the system picked, closed at the end.
class LoopbackListener {
 public:
  LoopbackListener() {
#ifdef _WIN32
    // Winsock has to be started before the first socket call in a process. Each start is matched
    // by the WSACleanup in the destructor.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port, so the test can't collide with a service already
    // running.
    addr.sin_port = 0;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // No accept is needed: the system completes connections into the listen queue by itself.
    EXPECT_EQ(listen(fd_, 4), 0);
    socklen_t len = sizeof addr;
    // bind leaves addr as it was, with port 0, so the chosen port has to be read back.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackListener() {
#ifdef _WIN32
    closesocket(fd_);
    WSACleanup();
#else
    close(fd_);
#endif
  }
  // A copy would close the same socket a second time.
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int port() const { return port_; }

 private:
#ifdef _WIN32
  SOCKET fd_;
#else
  int fd_;
#endif
  int port_ = 0;
};

TEST(LoopbackPort, OpenWhileSomethingListensClosedAfter) {
  int port = 0;
  {
    // The inner block ends the listener's life, so the port is closed before the second check.
    LoopbackListener listener;
    port = listener.port();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(loopback_port_open(port, 1.0));
  }
  EXPECT_FALSE(loopback_port_open(port, 0.2));
}

}  // namespace
}  // namespace ae::platform
