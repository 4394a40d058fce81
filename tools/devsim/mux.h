#pragma once
#include "tools/devsim/sim.h"
#include "tools/devsim/socket_io.h"

namespace devsim {

// Serves one client connection of the mux socket: plain requests, Listen (kept open for events)
// or Connect (after which the same socket carries the device service).
void serve_mux_client(Sim& sim, Fd fd);

}  // namespace devsim
