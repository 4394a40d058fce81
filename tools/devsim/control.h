#pragma once
// The control language: one command per line, one reply line ("ok ..." or "error ...").
// Used by --fault on the command line and by the control socket. README.md lists the commands.
#include <string>

#include "tools/devsim/sim.h"

namespace devsim {

std::string run_control_command(Sim& sim, const std::string& line);

// Answers the commands read from `in`, one reply line each on `out`, until `in` ends.
void serve_control_stream(Sim& sim, int in, int out);

}  // namespace devsim
