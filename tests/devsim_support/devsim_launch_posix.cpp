// devsim as a child of the test: a parent-death signal, its output in a log file, the usbmux
// service on a UNIX socket in the test's 0700 folder and the control channel on a second one.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/devsim_support/devsim_fixture.h"

namespace ae::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Gives -1 both when no socket can be made and when nothing listens at the path yet, so the caller
// can simply try again.
int connect_unix(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string Devsim::devsim_path(const fs::path& path) { return path.string(); }

std::string Devsim::launch(std::vector<std::string> args) {
  // Narrows the folder to its owner before devsim creates its sockets in it.
  fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::replace);
  socket_ = dir_ / "usbmux.sock";
  control_ = dir_ / "control.sock";
  args.insert(args.begin(), {DEVSIM_PATH, "--socket", socket_.string(), "--control", control_.string()});
  // The pointers lead into the strings of args, so args must not change from here until the exec.
  // The array is built before the fork because the child must not allocate.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path log_path = dir_ / "devsim.log";
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test died between the fork and the prctl, no death signal would ever come; a changed
    // parent pid shows that case and the child leaves.
    if (::getppid() != parent) ::_exit(127);
    int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Two ways out of the wait: a child that has already exited is reaped and reported at once with
  // its log, and a control socket that accepts a connection means devsim is up. Setting pid_ to -1
  // after the reaping keeps end_process from signalling a pid that may since belong to another
  // process.
  const bool up = wait_until([&] {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("devsim exited at start: " + log());
    }
    control_fd_ = connect_unix(control_);
    return control_fd_ >= 0;
  });
  if (!up) throw std::runtime_error("devsim did not come up: " + log());
  return "UNIX:" + socket_.string();
}

// Both members are reset once handled, so a second call does nothing. devsim gets 5 seconds to end
// after SIGTERM, then is killed and reaped.
void Devsim::end_process() noexcept {
  if (control_fd_ >= 0) ::close(static_cast<int>(control_fd_));
  control_fd_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    const bool gone = wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 5s);
    if (!gone) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
}

bool Devsim::exchange(const std::string& request, std::string& reply) {
  const int fd = static_cast<int>(control_fd_);
  if (fd < 0 || ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return false;
  // One byte at a time, so nothing after the newline is taken from the next reply. If the channel
  // closes midway, c still holds the last ordinary character and the result is false, with the
  // partial text left in reply.
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
  return c == '\n';
}

}  // namespace ae::test
