// devsim: serves folders as iPhones to the libimobiledevice client through a usbmux socket.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "tools/devsim/control.h"
#include "tools/devsim/mux.h"
#include "tools/devsim/options.h"
#include "tools/devsim/sim.h"
#include "tools/devsim/socket_io.h"

namespace {

using devsim::Fd;

Fd signal_fd() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  // Blocked before any thread starts, so only the signalfd sees them.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return Fd(::signalfd(-1, &set, SFD_CLOEXEC));
}

}  // namespace

int main(int argc, char** argv) {
  devsim::Options options = devsim::parse_options(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  Fd signals = signal_fd();
  try {
    devsim::Sim sim(options.phones);
    for (devsim::Phone& phone : sim.phones) sim.plug(phone);
    for (const std::string& fault : options.faults) {
      const std::string reply = devsim::run_control_command(sim, fault);
      if (reply.rfind("ok", 0) != 0) {
        std::cerr << "devsim: --fault \"" << fault << "\": " << reply << "\n";
        return 2;
      }
    }
    Fd mux = devsim::listen_unix(options.socket);
    const bool control_on_stdin = options.control && *options.control == "-";
    Fd control = options.control && !control_on_stdin ? devsim::listen_unix(*options.control) : Fd();
    for (const devsim::Phone& p : sim.phones)
      std::cout << "devsim: phone " << p.id.udid << " \"" << p.id.name << "\" iOS " << p.id.version << " serves "
                << p.real_root.string() << "\n";
    std::cout << "devsim: listening on " << std::filesystem::absolute(options.socket).string()
              << " (USBMUXD_SOCKET_ADDRESS=UNIX:" << std::filesystem::absolute(options.socket).string() << ")"
              << std::endl;

    if (control_on_stdin) {
      // The end of standard input ends devsim, as it would a shell.
      std::thread([&sim] {
        devsim::serve_control_stream(sim, STDIN_FILENO, STDOUT_FILENO);
        ::kill(::getpid(), SIGTERM);
      }).detach();
    }
    pollfd fds[3] = {{signals.get(), POLLIN, 0}, {mux.get(), POLLIN, 0}, {control.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, control ? 3 : 2, -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        Fd client(::accept4(mux.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client) std::thread(devsim::serve_mux_client, std::ref(sim), std::move(client)).detach();
      }
      if (control && (fds[2].revents & POLLIN)) {
        Fd client(::accept4(control.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client)
          std::thread([&sim](Fd f) { devsim::serve_control_stream(sim, f.get(), f.get()); }, std::move(client)).detach();
      }
    }
    ::unlink(std::filesystem::absolute(options.socket).c_str());
    if (control) ::unlink(std::filesystem::absolute(*options.control).c_str());
    std::cout.flush();
    // Connection threads may still be inside a call; leave without running destructors under them.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::cerr << "devsim: " << e.what() << "\n";
    return 1;
  }
}
