#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/devsim/sim.h"

namespace devsim {

struct Options {
  std::vector<PhoneIdentity> phones;
  std::filesystem::path socket;  // empty: no UNIX socket
  std::string tcp;               // "127.0.0.1:PORT"; empty: no TCP listener
  std::optional<std::filesystem::path> control;
  std::string control_tcp;  // "127.0.0.1:PORT"; empty: none
  std::vector<std::string> faults;  // control commands applied at start
  std::vector<std::string> paired;  // phones (index or UDID) that trusted this PC before the run
  SimSettings settings;
};

// Parses the command line; exits with the usual usage text on errors or --help.
Options parse_options(int argc, char** argv);

}  // namespace devsim
