#pragma once
// The connections that a call into the device library opened, so that a watchdog can shut them
// when the phone stops answering: the library gives no handle on the socket of a handshake in
// progress, and its TLS loop waits for ever.
#include <cstdint>
#include <set>
#include <utility>

namespace ae::platform {

class NewSockets {
 public:
  // Notes the sockets open now.
  NewSockets();
  // Shuts down (without closing: the library still owns them) every socket to the mobile-device
  // service that was not open at construction. The library's next read or write then fails.
  void shut_down();

 private:
  std::set<std::pair<std::intptr_t, std::uint64_t>> before_;  // descriptor and its identity
};

}  // namespace ae::platform
