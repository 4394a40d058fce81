#pragma once

namespace ae::platform {

// Whether something accepts a TCP connection on 127.0.0.1 at the port within the timeout.
bool loopback_port_open(int port, double timeout_seconds);

}  // namespace ae::platform
