#include "engine/platform/broken_pipe.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace ae::platform {

void ignore_broken_pipe() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace ae::platform
