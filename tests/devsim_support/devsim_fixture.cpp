/*
 * Starts a devsim process, points USBMUXD_SOCKET_ADDRESS at it and turns C++ calls into lines on
 * its control channel. start() builds the arguments, has launch() open the channel, learns the TCP
 * address from the log and the UDIDs from a "phones" command, and changes the environment last.
 * The fault and cable methods format one line each and pass it to command(), which waits for the
 * reply and throws on a refusal. stop() undoes the start, from the destructor or after a failed
 * construction.
 */
#include "tests/devsim_support/devsim_fixture.h"

#include "engine/platform/broken_pipe.h"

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

// No value removes the variable. On Windows _putenv_s does that when given an empty string, so
// there an empty value and none are the same.
void set_environment(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // The C runtime's copy, which the device library reads, and the process's, which children get.
  _putenv_s(name, value ? value->c_str() : "");
#else
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
#endif
}

// Splits "a=1 b=2" into a map. Words without '=' are skipped, a repeated name keeps its last
// value, and a value that does not begin with a number makes std::stoull throw.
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
    // Tested before the clock, so the condition is tried at least once even with a limit of zero.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

SimPhone trusted_phone(fs::path root, std::string udid, std::string name, std::string ios) {
  SimPhone phone(std::move(root), std::move(udid), std::move(name), std::move(ios));
  phone.paired = true;
  return phone;
}

Devsim::Devsim(std::vector<SimPhone> phones, std::vector<std::string> faults) {
  // As the programs do: a write to a connection the phone closed is an error, not the end.
  platform::ignore_broken_pipe();
  // A constructor that throws gets no destructor call, so a half-finished start has to be undone
  // here before the exception goes on.
  try {
    start(phones, faults);
  } catch (...) {
    stop();
    throw;
  }
}

// Runs before the members are destroyed, so dir_ still exists while the process ends.
Devsim::~Devsim() { stop(); }

void Devsim::start(const std::vector<SimPhone>& phones, const std::vector<std::string>& faults) {
  // Every test's phones share one folder of RSA keys (a path as devsim, a Linux program, names it):
  // a key costs a tenth of a second to make.
  std::vector<std::string> args = {"--tcp", "127.0.0.1:0", "--key-cache", DEVSIM_KEY_CACHE};
  // The order of the --root options gives each phone its index, the number that phone_word() later
  // puts into commands.
  for (const SimPhone& p : phones) args.insert(args.end(), {"--root", devsim_path(p.root)});
  for (size_t i = 0; i < phones.size(); ++i)
    if (phones[i].paired) args.insert(args.end(), {"--paired", std::to_string(i)});
  // Identity options go by position, so they are given for every phone or not at all.
  auto identity = [&](const char* flag, auto field, const char* fallback_prefix) {
    bool any = false;
    for (const SimPhone& p : phones) any = any || !(p.*field).empty();
    if (!any) return;
    for (size_t i = 0; i < phones.size(); ++i) {
      const std::string& v = phones[i].*field;
      // Pads to two digits, so the first phone's fallback UDID ends in DE7501. With two phones and
      // only the second named "X", the names sent are "Test iPhone 01" and "X".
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

  const std::string mux_address = launch(std::move(args));

  // The listening lines come right after the sockets open; the control channel may answer first.
  const std::string tcp_line = "devsim: listening on 127.0.0.1:";
  const bool announced = wait_until([&] { return log().find(tcp_line) != std::string::npos; });
  if (!announced) throw std::runtime_error("devsim did not announce its TCP port: " + log());
  const std::string text = log();
  const size_t at = text.find(tcp_line) + tcp_line.size() - std::string("127.0.0.1:").size();
  tcp_address_ = text.substr(at, text.find(' ', at) - at);

  // devsim picks the UDIDs that were left empty, so they are read back. The order of the reply
  // becomes the index that udid() takes.
  const std::string list = command("phones");
  std::istringstream words(list);
  std::string word;
  while (words >> word) udids_.push_back(word.substr(0, word.find('=')));

  // Has to be read before the next line overwrites it. A variable that was not set leaves
  // previous_address_ empty, and stop() then removes it.
  if (const char* old = std::getenv("USBMUXD_SOCKET_ADDRESS")) previous_address_ = old;
  // launch() returns an empty address under Wine, where the TCP address takes its place.
  set_environment("USBMUXD_SOCKET_ADDRESS", mux_address.empty() ? tcp_address_ : mux_address);
  address_set_ = true;
}

void Devsim::stop() noexcept {
  end_process();
  // False when start() failed before it changed the variable, which is then left alone. Clearing
  // the flag keeps a second call from restoring again.
  if (address_set_) {
    address_set_ = false;
    if (previous_address_)
      set_environment("USBMUXD_SOCKET_ADDRESS", *previous_address_);
    else
      set_environment("USBMUXD_SOCKET_ADDRESS", std::nullopt);
  }
}

// Reads the file afresh on each call and gives an empty string when that fails, so start() can
// poll it and error messages can include it.
std::string Devsim::log() const {
  try {
    return read_file(dir_ / "devsim.log");
  } catch (const std::exception&) {
    return {};
  }
}

std::string Devsim::command(const std::string& line) {
  // Held until the reply is in, so that two threads cannot read each other's answers.
  std::lock_guard lock(control_mu_);
  std::string reply;
  // One reply line is read per call, so `line` must not contain a newline: a second command's
  // reply would be taken for the next call's.
  if (!exchange(line + "\n", reply)) throw std::runtime_error("devsim control channel is gone: " + log());
  if (reply.rfind("ok", 0) != 0) throw std::runtime_error("devsim refused \"" + line + "\": " + reply);
  // "ok" alone gives an empty string; "ok a=1" loses its first three characters and gives "a=1".
  return reply.size() > 2 ? reply.substr(3) : std::string();
}

void Devsim::unplug(size_t phone) { command("unplug " + phone_word(phone)); }
void Devsim::unplug_after_bytes(uint64_t bytes, size_t phone) {
  command("unplug " + phone_word(phone) + " after-bytes " + std::to_string(bytes));
}
// For example, 3 requests of kind "afc.FileRefRead" on phone 0 send "unplug 0 after-requests 3
// afc.FileRefRead"; an empty kind leaves the last word out.
void Devsim::unplug_after_requests(uint64_t requests, const std::string& kind, size_t phone) {
  command("unplug " + phone_word(phone) + " after-requests " + std::to_string(requests) + (kind.empty() ? "" : " " + kind));
}
void Devsim::replug(size_t phone) { command("replug " + phone_word(phone)); }
void Devsim::replug_after(std::chrono::milliseconds delay, size_t phone) {
  command("replug " + phone_word(phone) + " after " + std::to_string(delay.count()));
}
uint32_t Devsim::device_id(size_t phone) {
  const auto ids = parse_counters(command("phones"));
  // at() throws std::out_of_range if the reply does not list the UDID, so 0 is a value devsim
  // reported and not a missing entry.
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
  // The word "mux" stands where other commands have the phone's index.
  command("stall mux " + kind + " " + std::to_string(duration.count()));
}
void Devsim::release_mux_stalls() { command("release mux"); }
void Devsim::short_file(const std::string& path, uint64_t readable_bytes, size_t phone) {
  command("short-file " + phone_word(phone) + " " + std::to_string(readable_bytes) + " " + path);
}
void Devsim::fail(SimFileOp op, const std::string& path, uint64_t afc_status, size_t phone) {
  // Indexed by the enum's value, so the order must match SimFileOp; a new enumerator needs its
  // name at the same position, or the lookup runs past the array.
  static const char* const names[] = {"stat", "open", "read", "readdir"};
  command("fail " + phone_word(phone) + " " + names[static_cast<int>(op)] + " " + std::to_string(afc_status) + " " + path);
}
void Devsim::tap_trust(size_t phone) { command("trust " + phone_word(phone)); }
void Devsim::tap_dont_trust(size_t phone) { command("dont-trust " + phone_word(phone)); }
void Devsim::lock(size_t phone) { command("lock " + phone_word(phone)); }
void Devsim::unlock(size_t phone) { command("unlock " + phone_word(phone)); }
void Devsim::restart(size_t phone) { command("restart " + phone_word(phone)); }
void Devsim::reset_trust(bool close_tls, size_t phone) {
  command("reset-trust " + phone_word(phone) + (close_tls ? " close-tls" : " invalid-host-id"));
}
void Devsim::drop_pair_record(size_t phone) { command("pair-record " + phone_word(phone) + " drop"); }
void Devsim::spoil_pair_record(size_t phone) { command("pair-record " + phone_word(phone) + " spoil-certificate"); }
void Devsim::copy_pair_record(size_t from, size_t to) {
  // The receiving phone goes first on the line: copy_pair_record(1, 0) sends "pair-record-of 0 1".
  command("pair-record-of " + phone_word(to) + " " + phone_word(from));
}
void Devsim::refuse_saves() { command("pair-record 0 refuse-saves"); }
void Devsim::set_pair_record(const std::string& bytes, size_t phone) {
  // The bytes become part of the command line as they are, so a newline among them would split it.
  command("pair-record " + phone_word(phone) + " set " + bytes);
}
void Devsim::refuse_session(const std::string& lockdown_error, size_t phone) {
  command("session-error " + phone_word(phone) + " " + lockdown_error);
}
void Devsim::refuse_pairing(const std::string& lockdown_error, size_t phone) {
  command("pair-error " + phone_word(phone) + " " + lockdown_error);
}
void Devsim::stall_tls(size_t phone) { command("tls-stall " + phone_word(phone)); }
void Devsim::close_tls(size_t phone) { command("tls-close " + phone_word(phone)); }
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
  // A name missing from the reply counts as 0, which also means that a misspelt name goes
  // unnoticed.
  return it == all.end() ? 0 : it->second;
}
// Without a phone index the same command returns the mux daemon's own counters.
std::map<std::string, uint64_t> Devsim::mux_counters() { return parse_counters(command("counters")); }

void write_small_phone(const fs::path& root, const std::map<std::string, std::string>& dcim_files,
                       const std::string& database) {
  // Made even when dcim_files is empty, so the phone has its camera folder in any case.
  fs::create_directories(root / "DCIM" / "100APPLE");
  for (const auto& [name, bytes] : dcim_files) write_file(root / "DCIM" / "100APPLE" / name, bytes);
  write_file(root / "PhotoData" / "Photos.sqlite", database);
}

std::string pattern_bytes(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  // Four spare bytes let the loop store whole words: size 5 writes at 0 and 4, up to byte 7, and
  // the resize then cuts back to 5. With the same seed, a shorter result is a prefix of a longer
  // one.
  std::string out(size + 4, '\0');
  for (size_t i = 0; i < size; i += 4) {
    const auto word = static_cast<uint32_t>(gen());
    std::memcpy(out.data() + i, &word, 4);
  }
  out.resize(size);
  return out;
}

Devsim& DevsimTest::start_devsim(std::vector<SimPhone> phones, std::vector<std::string> faults) {
  // The old devsim must go first. Otherwise the new one would save the old one's address as the
  // previous value, and the old one's stop() would then overwrite the new address.
  devsim_.reset();
  devsim_ = std::make_unique<Devsim>(std::move(phones), std::move(faults));
  return *devsim_;
}

}  // namespace ae::test
