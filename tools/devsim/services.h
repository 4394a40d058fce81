#pragma once
// The phone's two services, each serving one connection until it ends. `generation` is the
// phone's plug generation at Connect: once it changes, the cable is out and the service stops.
#include <cstdint>

#include "tools/devsim/sim.h"

namespace devsim {

void serve_lockdown(Sim& sim, Phone& phone, int fd, uint64_t generation);
void serve_afc(Sim& sim, Phone& phone, int fd, uint64_t generation);

}  // namespace devsim
