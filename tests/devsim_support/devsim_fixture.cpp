#include "tests/devsim_support/devsim_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace ae::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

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

std::map<std::string, uint64_t> parse_counters(const std::string& text) {
  std::map<std::string, uint64_t> out;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq != std::string::npos) out[word.substr(0, eq)] = std::stoull(word.substr(eq + 1));
  }
  return out;
}

}  // namespace

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

Devsim::Devsim(std::vector<SimPhone> phones, std::vector<std::string> faults) {
  fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::replace);
  socket_ = dir_ / "usbmux.sock";
  control_ = dir_ / "control.sock";
  try {
    start(phones, faults);
  } catch (...) {
    stop();
    throw;
  }
}

Devsim::~Devsim() { stop(); }

void Devsim::start(const std::vector<SimPhone>& phones, const std::vector<std::string>& faults) {
  std::vector<std::string> args = {DEVSIM_PATH,          "--socket", socket_.string(), "--control", control_.string(),
                                   "--tcp", "127.0.0.1:0"};
  for (const SimPhone& p : phones) args.insert(args.end(), {"--root", p.root.string()});
  // Identity options go by position, so they are given for every phone or not at all.
  auto identity = [&](const char* flag, auto field, const char* fallback_prefix) {
    bool any = false;
    for (const SimPhone& p : phones) any = any || !(p.*field).empty();
    if (!any) return;
    for (size_t i = 0; i < phones.size(); ++i) {
      const std::string& v = phones[i].*field;
      const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
      args.insert(args.end(), {flag, v.empty() ? fallback_prefix + number : v});
    }
  };
  identity("--udid", &SimPhone::udid, "00008110-0000000000DE75");
  identity("--name", &SimPhone::name, "Test iPhone ");
  bool any_ios = false;
  for (const SimPhone& p : phones) any_ios = any_ios || !p.ios.empty();
  if (any_ios)
    for (const SimPhone& p : phones) args.insert(args.end(), {"--ios", p.ios.empty() ? "16.7.2" : p.ios});
  for (const std::string& f : faults) args.insert(args.end(), {"--fault", f});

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
    if (::getppid() != parent) ::_exit(127);
    int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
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

  // The listening lines come right after the sockets open; the control socket may answer first.
  const std::string tcp_line = "devsim: listening on 127.0.0.1:";
  const bool announced = wait_until([&] { return log().find(tcp_line) != std::string::npos; });
  if (!announced) throw std::runtime_error("devsim did not announce its TCP port: " + log());
  const std::string text = log();
  const size_t at = text.find(tcp_line) + tcp_line.size() - std::string("127.0.0.1:").size();
  tcp_address_ = text.substr(at, text.find(' ', at) - at);

  const std::string list = command("phones");
  std::istringstream words(list);
  std::string word;
  while (words >> word) udids_.push_back(word.substr(0, word.find('=')));

  if (const char* old = std::getenv("USBMUXD_SOCKET_ADDRESS")) previous_address_ = old;
  ::setenv("USBMUXD_SOCKET_ADDRESS", ("UNIX:" + socket_.string()).c_str(), 1);
  address_set_ = true;
}

void Devsim::stop() noexcept {
  if (control_fd_ >= 0) ::close(control_fd_);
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
  if (address_set_) {
    address_set_ = false;
    if (previous_address_)
      ::setenv("USBMUXD_SOCKET_ADDRESS", previous_address_->c_str(), 1);
    else
      ::unsetenv("USBMUXD_SOCKET_ADDRESS");
  }
}

std::string Devsim::log() const {
  try {
    return read_file(dir_ / "devsim.log");
  } catch (const std::exception&) {
    return {};
  }
}

std::string Devsim::command(const std::string& line) {
  std::lock_guard lock(control_mu_);
  const std::string request = line + "\n";
  if (control_fd_ < 0 || ::send(control_fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
                             static_cast<ssize_t>(request.size()))
    throw std::runtime_error("devsim control channel is gone: " + log());
  std::string reply;
  char c = 0;
  while (::recv(control_fd_, &c, 1, 0) == 1 && c != '\n') reply += c;
  if (c != '\n') throw std::runtime_error("devsim control channel is gone: " + log());
  if (reply.rfind("ok", 0) != 0) throw std::runtime_error("devsim refused \"" + line + "\": " + reply);
  return reply.size() > 2 ? reply.substr(3) : std::string();
}

void Devsim::unplug(size_t phone) { command("unplug " + phone_word(phone)); }
void Devsim::unplug_after_bytes(uint64_t bytes, size_t phone) {
  command("unplug " + phone_word(phone) + " after-bytes " + std::to_string(bytes));
}
void Devsim::unplug_after_requests(uint64_t requests, const std::string& kind, size_t phone) {
  command("unplug " + phone_word(phone) + " after-requests " + std::to_string(requests) + (kind.empty() ? "" : " " + kind));
}
void Devsim::replug(size_t phone) { command("replug " + phone_word(phone)); }
void Devsim::replug_after(std::chrono::milliseconds delay, size_t phone) {
  command("replug " + phone_word(phone) + " after " + std::to_string(delay.count()));
}
uint32_t Devsim::device_id(size_t phone) {
  const auto ids = parse_counters(command("phones"));
  return static_cast<uint32_t>(ids.at(udid(phone)));
}
bool Devsim::attached(size_t phone) { return device_id(phone) != 0; }

void Devsim::cut_after_bytes(uint64_t bytes, size_t phone) {
  command("cut " + phone_word(phone) + " after-bytes " + std::to_string(bytes));
}
void Devsim::stall(const std::string& kind, std::chrono::milliseconds duration, size_t phone) {
  command("stall " + phone_word(phone) + " " + kind + " " + std::to_string(duration.count()));
}
void Devsim::stall_payload_after(uint64_t payload_bytes, std::chrono::milliseconds duration, size_t phone) {
  command("stall " + phone_word(phone) + " after-bytes " + std::to_string(payload_bytes) + " " +
          std::to_string(duration.count()));
}
void Devsim::release_stalls(size_t phone) { command("release " + phone_word(phone)); }
void Devsim::stall_mux(const std::string& kind, std::chrono::milliseconds duration) {
  command("stall mux " + kind + " " + std::to_string(duration.count()));
}
void Devsim::release_mux_stalls() { command("release mux"); }
void Devsim::short_file(const std::string& path, uint64_t readable_bytes, size_t phone) {
  command("short-file " + phone_word(phone) + " " + std::to_string(readable_bytes) + " " + path);
}
void Devsim::fail(SimFileOp op, const std::string& path, uint64_t afc_status, size_t phone) {
  static const char* const names[] = {"stat", "open", "read", "readdir"};
  command("fail " + phone_word(phone) + " " + names[static_cast<int>(op)] + " " + std::to_string(afc_status) + " " + path);
}
void Devsim::refuse_pair_record(size_t phone) { command("trust " + phone_word(phone) + " no-pair-record"); }
void Devsim::refuse_session(const std::string& lockdown_error, size_t phone) {
  command("trust " + phone_word(phone) + " lockdown-error " + lockdown_error);
}
void Devsim::trust(size_t phone) { command("trust " + phone_word(phone) + " ok"); }
void Devsim::throttle(uint64_t bytes_per_second, size_t phone) {
  command("throttle " + phone_word(phone) + " " + std::to_string(bytes_per_second));
}
void Devsim::clear_faults(size_t phone) { command("clear " + phone_word(phone)); }

std::map<std::string, uint64_t> Devsim::counters(size_t phone) {
  return parse_counters(command("counters " + phone_word(phone)));
}
uint64_t Devsim::counter(const std::string& name, size_t phone) {
  const auto all = counters(phone);
  auto it = all.find(name);
  return it == all.end() ? 0 : it->second;
}
std::map<std::string, uint64_t> Devsim::mux_counters() { return parse_counters(command("counters")); }

void write_small_phone(const fs::path& root, const std::map<std::string, std::string>& dcim_files,
                       const std::string& database) {
  fs::create_directories(root / "DCIM" / "100APPLE");
  for (const auto& [name, bytes] : dcim_files) write_file(root / "DCIM" / "100APPLE" / name, bytes);
  write_file(root / "PhotoData" / "Photos.sqlite", database);
}

std::string pattern_bytes(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(size + 4, '\0');
  for (size_t i = 0; i < size; i += 4) {
    const auto word = static_cast<uint32_t>(gen());
    std::memcpy(out.data() + i, &word, 4);
  }
  out.resize(size);
  return out;
}

Devsim& DevsimTest::start_devsim(std::vector<SimPhone> phones, std::vector<std::string> faults) {
  devsim_.reset();
  devsim_ = std::make_unique<Devsim>(std::move(phones), std::move(faults));
  return *devsim_;
}

}  // namespace ae::test
