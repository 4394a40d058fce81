// devsim: serves folders as iPhones to the libimobiledevice client through a usbmux socket (UNIX,
// or loopback TCP as the Windows client expects).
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
#include "tools/devsim/pairing.h"
#include "tools/devsim/sim.h"
#include "tools/devsim/socket_io.h"

namespace {

using devsim::Fd;

// Returns a descriptor that becomes readable when one of the three signals is pending, so the main
// loop can wait for a shutdown and for clients in a single poll. A signalfd gets only signals
// whose normal delivery is blocked, and threads inherit the mask of the thread that starts them,
// hence the mask is set first.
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
  // Must stay ahead of the threads started below: one started earlier would have the signals
  // unblocked, and a SIGTERM delivered to it would kill the process before the sockets are
  // unlinked.
  Fd signals = signal_fd();
  try {
    devsim::Sim sim(options.phones, options.settings);
    for (devsim::Phone& phone : sim.phones) sim.plug(phone);
    // Pairings and faults go in before the listeners are opened, so the first client already meets
    // the finished setup. A bad value returns 2, the status parse_options uses for usage errors,
    // while an exception ends in 1.
    for (const std::string& word : options.paired) {
      devsim::Phone* phone = sim.phone_by_name_or_index(word);
      if (!phone) {
        std::cerr << "devsim: --paired " << word << ": no such phone\n";
        return 2;
      }
      devsim::seed_pairing(sim, *phone);
    }
    for (const std::string& fault : options.faults) {
      const std::string reply = devsim::run_control_command(sim, fault);
      // Tests for a prefix: a reply that starts with "ok" passes, and any other reply is printed
      // as the reason for stopping.
      if (reply.rfind("ok", 0) != 0) {
        std::cerr << "devsim: --fault \"" << fault << "\": " << reply << "\n";
        return 2;
      }
    }
    Fd mux = options.socket.empty() ? Fd() : devsim::listen_unix(options.socket);
    devsim::TcpListener tcp = options.tcp.empty() ? devsim::TcpListener{} : devsim::listen_tcp_loopback(options.tcp, "--tcp");
    // With "-" no control socket is made, so slot 3 of the poll set stays unused and there is no
    // control path to unlink at the end.
    const bool control_on_stdin = options.control && *options.control == "-";
    Fd control = options.control && !control_on_stdin ? devsim::listen_unix(*options.control) : Fd();
    devsim::TcpListener control_tcp =
        options.control_tcp.empty() ? devsim::TcpListener{} : devsim::listen_tcp_loopback(options.control_tcp, "--control-tcp");
    for (const devsim::Phone& p : sim.phones)
      std::cout << "devsim: phone " << p.id.udid << " \"" << p.id.name << "\" iOS " << p.id.version << " serves "
                << p.real_root.string() << "\n";
    if (mux)
      std::cout << "devsim: listening on " << std::filesystem::absolute(options.socket).string()
                << " (USBMUXD_SOCKET_ADDRESS=UNIX:" << std::filesystem::absolute(options.socket).string() << ")\n";
    if (tcp.fd)
      std::cout << "devsim: listening on " << tcp.address << " (USBMUXD_SOCKET_ADDRESS=" << tcp.address << ")\n";
    if (control_tcp.fd) std::cout << "devsim: control on " << control_tcp.address << "\n";
    // Standard output is fully buffered when it is a pipe, so without this a program waiting for
    // the addresses would not see them.
    std::cout.flush();

    if (control_tcp.fd) {
      // One controller; when it goes (a test that ended or died), devsim goes too.
      std::thread([&sim, listener = std::move(control_tcp.fd)] {
        // Accepts once. A failed accept skips the serving and goes straight to the SIGTERM, which
        // reaches the signalfd and ends the loop below.
        Fd client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client) devsim::serve_control_stream(sim, client.get(), client.get());
        ::kill(::getpid(), SIGTERM);
      }).detach();
    }
    if (control_on_stdin) {
      // The end of standard input ends devsim, as it would a shell.
      std::thread([&sim] {
        devsim::serve_control_stream(sim, STDIN_FILENO, STDOUT_FILENO);
        ::kill(::getpid(), SIGTERM);
      }).detach();
    }
    // Unused slots hold -1, which poll skips.
    pollfd fds[4] = {{signals.get(), POLLIN, 0}, {mux.get(), POLLIN, 0}, {tcp.fd.get(), POLLIN, 0}, {control.get(), POLLIN, 0}};
    for (;;) {
      // An interrupted poll leaves nothing to look at, so the wait simply starts again.
      if (::poll(fds, 4, -1) < 0) continue;
      if (fds[0].revents) break;
      // The UNIX and the TCP listener speak the same mux protocol and differ only in their slot.
      for (const int k : {1, 2}) {
        if ((fds[k].revents & POLLIN) == 0) continue;
        Fd client(::accept4(fds[k].fd, nullptr, nullptr, SOCK_CLOEXEC));
        // The thread takes ownership of the client descriptor. The Sim needs std::ref, because
        // std::thread would otherwise copy its arguments.
        if (client) std::thread(devsim::serve_mux_client, std::ref(sim), std::move(client)).detach();
      }
      if (fds[3].revents & POLLIN) {
        Fd client(::accept4(control.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client)
          std::thread([&sim](Fd f) { devsim::serve_control_stream(sim, f.get(), f.get()); }, std::move(client)).detach();
      }
    }
    // The socket files outlive the process unless they are removed here, since _Exit below runs no
    // destructors.
    if (mux) ::unlink(std::filesystem::absolute(options.socket).c_str());
    if (control) ::unlink(std::filesystem::absolute(*options.control).c_str());
    std::cout.flush();
    // Connection threads may still be inside a call; leave without running destructors under them.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::cerr << "devsim: " << e.what() << "\n";
    return 1;
  }
}
