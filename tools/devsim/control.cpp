/*
 * Runs one-line text commands that change faults, trust state and pairing records of the simulated
 * phones, and answers each with a reply. run_control_command finds the handler by the first word
 * and calls it with sim.mu held. The handler takes its arguments in order from a Words cursor and
 * throws when one is missing or bad, which comes back as an "error" reply. Many handlers only
 * store values for the serving code to read later; some also wake waiters through sim.changed.
 * serve_control_stream feeds in the lines read from a descriptor.
 */
#include "tools/devsim/control.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/devsim/confine.h"
#include "tools/devsim/pairing.h"

namespace devsim {
namespace {

using std::chrono::milliseconds;

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A cursor over one command line: each taking call moves on, so handlers must ask for words in the
// order of the grammar. It keeps a reference to the line, which has to outlive it.
class Words {
 public:
  explicit Words(const std::string& line) : line_(line) {}
  bool done() {
    skip_blanks();
    return pos_ >= line_.size();
  }
  std::string next(const char* what) {
    skip_blanks();
    if (pos_ >= line_.size()) throw CommandError(std::string("missing ") + what);
    size_t end = line_.find_first_of(" \t", pos_);
    if (end == std::string::npos) end = line_.size();
    std::string word = line_.substr(pos_, end - pos_);
    pos_ = end;
    return word;
  }
  // The next word without taking it ("" at the end).
  std::string peek() {
    const size_t saved = pos_;
    std::string word = done() ? std::string() : next("word");
    pos_ = saved;
    return word;
  }
  // Takes decimal digits only, and the whole word: "12ms", "-1", "+5" and a value beyond 64 bits
  // are all refused.
  uint64_t number(const char* what) {
    const std::string word = next(what);
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) throw CommandError(std::string("bad ") + what + ": " + word);
    return value;
  }
  // Everything left on the line (a path may hold blanks).
  std::string rest(const char* what) {
    skip_blanks();
    if (pos_ >= line_.size()) throw CommandError(std::string("missing ") + what);
    std::string out = line_.substr(pos_);
    pos_ = line_.size();
    return out;
  }
  void finish() {
    if (!done()) throw CommandError("unexpected " + next("word"));
  }

 private:
  void skip_blanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }
  const std::string& line_;
  size_t pos_ = 0;
};

Phone& phone_arg(Sim& sim, Words& words) {
  const std::string word = words.next("phone (index or UDID)");
  Phone* phone = sim.phone_by_name_or_index(word);
  if (!phone) throw CommandError("no phone " + word);
  return *phone;
}

// Takes all that is left, so the path has to be the last argument. It is stored in the form of
// ConfinedPath::relative: "/DCIM//IMG 1.JPG" becomes "DCIM/IMG 1.JPG", and "/" becomes the empty
// string.
std::string path_arg(Words& words) {
  std::optional<std::string> relative = relative_form(words.rest("path"));
  if (!relative) throw CommandError("path climbs out with ..");
  return *relative;
}

std::string counters_line(const std::map<std::string, uint64_t>& counters) {
  std::string out = "ok";
  for (const auto& [name, value] : counters) out += " " + name + "=" + std::to_string(value);
  return out;
}

// Reads and checks the full line before it acts, so a refused command changes nothing. "unplug 0
// after-requests 3 lockdown.Pair replug-after 500" gives count 3, kind lockdown.Pair and a replug
// delay of 500 ms. With "now" the unplugging happens at once; otherwise the values wait in
// phone.faults.
std::string unplug(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  std::string when = w.done() ? "now" : w.next("when");
  uint64_t count = 0;
  std::string kind;
  if (when == "after-bytes" || when == "after-requests") {
    count = w.number("count");
    if (when == "after-requests" && !w.done()) {
      kind = w.next("kind");
      // The word after the count is taken as the kind, so without this check "after-requests 3
      // replug-after 500" would use replug-after as the kind and stumble on 500.
      if (kind == "replug-after") throw CommandError("give the request kind before replug-after");
    }
  } else if (when != "now") {
    throw CommandError("unplug when? now, after-bytes N or after-requests N [kind]");
  }
  std::optional<milliseconds> replug;
  if (!w.done()) {
    if (w.next("replug-after") != "replug-after") throw CommandError("expected replug-after MS");
    replug = milliseconds(w.number("milliseconds"));
  }
  w.finish();
  Faults& f = phone.faults;
  if (when == "now") {
    sim.unplug(phone, replug);
  } else if (when == "after-bytes") {
    f.unplug_after_bytes = count;
    f.replug_after = replug;
  } else {
    if (count == 0) throw CommandError("after-requests needs a count of at least 1");
    f.unplug_after_requests = count;
    f.unplug_kind = kind;
    f.replug_after = replug;
  }
  return "ok";
}

std::string replug(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  if (w.done()) {
    sim.plug(phone);
    return "ok device-id=" + std::to_string(phone.device_id);
  }
  if (w.next("after") != "after") throw CommandError("expected: replug PHONE [after MS]");
  const milliseconds delay(w.number("milliseconds"));
  w.finish();
  sim.replug_later(phone, delay);
  return "ok";
}

std::string cut(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  if (w.next("after-bytes") != "after-bytes") throw CommandError("expected: cut PHONE after-bytes N");
  phone.faults.cut_after_bytes = w.number("count");
  w.finish();
  return "ok";
}

// The mux itself, as a pseudo phone for stall and release.
constexpr const char* MUX = "mux";

// The word after the phone selects the form: "stall 0 after-bytes 4096 200" sets the payload
// stall, while any other word names a request kind. Each kind has its own entry, so a repeated
// command replaces its duration; with no time given, 0 is stored.
std::string stall(Sim& sim, Words& w) {
  if (w.peek() == MUX) {
    w.next("mux");
    const std::string kind = w.next("request kind");
    const milliseconds duration(w.done() ? 0 : w.number("milliseconds"));
    w.finish();
    sim.mux_stalls[kind] = duration;
    return "ok";
  }
  Phone& phone = phone_arg(sim, w);
  const std::string kind = w.next("request kind");
  if (kind == "after-bytes") {
    const uint64_t bytes = w.number("count");
    const milliseconds duration(w.done() ? 0 : w.number("milliseconds"));
    w.finish();
    phone.faults.stall_after_bytes = bytes;
    phone.faults.payload_stall = duration;
    return "ok";
  }
  const milliseconds duration(w.done() ? 0 : w.number("milliseconds"));
  w.finish();
  phone.faults.stalls[kind] = duration;
  return "ok";
}

// Raises a generation number and wakes the waiters. The stall entries themselves stay in place
// here, while clear drops those of a phone.
std::string release(Sim& sim, Words& w) {
  if (w.peek() == MUX) {
    w.next("mux");
    w.finish();
    sim.mux_release_generation++;
    sim.changed.notify_all();
    return "ok";
  }
  Phone& phone = phone_arg(sim, w);
  w.finish();
  phone.release_generation++;
  sim.changed.notify_all();
  return "ok";
}

std::string short_file(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  const uint64_t bytes = w.number("readable bytes");
  phone.faults.short_files[path_arg(w)] = bytes;
  return "ok";
}

std::string fail(Sim& sim, Words& w) {
  static const std::map<std::string, FileOp> ops = {
      {"stat", FileOp::stat}, {"open", FileOp::open}, {"read", FileOp::read}, {"readdir", FileOp::readdir}};
  Phone& phone = phone_arg(sim, w);
  const std::string op = w.next("operation");
  auto it = ops.find(op);
  if (it == ops.end()) throw CommandError("operation must be stat, open, read or readdir");
  const uint64_t status = w.number("AFC status");
  if (status == 0) throw CommandError("status 0 is success");
  phone.faults.file_errors[{it->second, path_arg(w)}] = status;
  return "ok";
}

// The user's side of the phone: the Trust alert, the lock, a restart and a trust reset.
std::string tap(Sim& sim, Words& w, bool trust) {
  Phone& phone = phone_arg(sim, w);
  w.finish();
  if (!(trust ? tap_trust(sim, phone) : tap_dont_trust(sim, phone))) throw CommandError("no Trust alert on the screen");
  return "ok";
}

// From now on the user taps "Trust" this long after the alert shows ("off": only by command).
std::string trust_after(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  if (w.peek() == "off") {
    w.next("off");
    phone.trust.trust_after.reset();
  } else {
    phone.trust.trust_after = milliseconds(w.number("milliseconds"));
  }
  w.finish();
  return "ok";
}

// StartSession answers PasswordProtected while the state is not_unlocked_since_restart; unlock
// takes the phone out of that state.
std::string set_lock(Sim& sim, Words& w, LockState state) {
  Phone& phone = phone_arg(sim, w);
  w.finish();
  phone.trust.lock = state;
  return "ok";
}

std::string restart(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  w.finish();
  sim.restart(phone);
  return "ok device-id=" + std::to_string(phone.device_id);
}

// Chooses what a forgotten PC meets at StartSession: the InvalidHostID error, which is the
// default, or a reply that announces TLS followed by a closed connection.
std::string reset_trust_command(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  const std::string how = w.done() ? "invalid-host-id" : w.next("invalid-host-id or close-tls");
  w.finish();
  if (how != "invalid-host-id" && how != "close-tls") throw CommandError("reset-trust PHONE [invalid-host-id|close-tls]");
  reset_trust(phone, how == "close-tls" ? ForgottenHost::close_tls : ForgottenHost::invalid_host_id);
  return "ok";
}

// "set" is handled first because its bytes may hold blanks and run to the end of the line; after
// the other words finish() must find nothing more.
std::string pairing_record(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  const std::string what = w.next("seed, drop, spoil-certificate, refuse-saves, accept-saves or set");
  if (what == "set") {
    // Bad input for the PC: whatever bytes stand in its store for the phone.
    sim.pair_records[phone.id.udid] = w.rest("record bytes");
    return "ok";
  }
  w.finish();
  if (what == "seed") {
    seed_pairing(sim, phone);
  } else if (what == "drop") {
    sim.pair_records.erase(phone.id.udid);
  } else if (what == "spoil-certificate") {
    // The record stays a record with its HostID, but its certificate no longer parses.
    auto it = sim.pair_records.find(phone.id.udid);
    if (it == sim.pair_records.end()) throw CommandError("no record for " + phone.id.udid);
    Plist record = parse_plist(it->second);
    set_data(record.get(), "RootCertificate", "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n");
    it->second = to_binary(record.get());
  } else if (what == "refuse-saves" || what == "accept-saves") {
    sim.refuse_saves = what == "refuse-saves";
  } else {
    throw CommandError("pair-record PHONE seed|drop|spoil-certificate|refuse-saves|accept-saves|set BYTES");
  }
  return "ok";
}

// Copies another phone's record under this phone's UDID, as a store mixed up by hand would hold.
std::string pair_record_of(Sim& sim, Words& w) {
  // The first phone receives and the second gives: "pair-record-of 0 1" overwrites the record of
  // phone 0 with that of phone 1, and is refused when phone 1 has none.
  Phone& phone = phone_arg(sim, w);
  Phone& other = phone_arg(sim, w);
  w.finish();
  auto it = sim.pair_records.find(other.id.udid);
  if (it == sim.pair_records.end()) throw CommandError("no record for " + other.id.udid);
  sim.pair_records[phone.id.udid] = it->second;
  return "ok";
}

// Lockdown looks at this fault when it answers StartSession, so a session already running goes on.
// A handshake held by tls-stall looks again about every 100 ms and ends once the fault is no
// longer stall, so tls-close lets it go too.
std::string tls_fault(Sim& sim, Words& w, TlsFault fault) {
  Phone& phone = phone_arg(sim, w);
  w.finish();
  phone.faults.tls = fault;
  sim.changed.notify_all();
  return "ok";
}

// The error name that a request (StartSession, Pair) answers from now on.
std::string answer_error(Sim& sim, Words& w, std::string Faults::*answer) {
  Phone& phone = phone_arg(sim, w);
  // The pointer to member picks session_error or pair_error. StartSession takes an empty
  // session_error as no fault, and next() does not return an empty word, so clear is the command
  // that removes it.
  phone.faults.*answer = w.next("error name");
  w.finish();
  return "ok";
}

std::string throttle(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  phone.faults.throttle_bytes_per_second = w.number("bytes per second");
  w.finish();
  return "ok";
}

std::string clear(Sim& sim, Words& w) {
  Phone& phone = phone_arg(sim, w);
  w.finish();
  // Drops all faults of this phone at once. Trust state, pairing records, refuse_saves and the mux
  // stalls lie outside Faults and keep their values.
  phone.faults = Faults{};
  phone.release_generation++;
  sim.changed.notify_all();
  return "ok";
}

std::string counters(Sim& sim, Words& w) {
  if (w.done()) return counters_line(sim.mux_counters);
  Phone& phone = phone_arg(sim, w);
  w.finish();
  return counters_line(phone.counters);
}

std::string phones(Sim& sim, Words& w) {
  w.finish();
  std::string out = "ok";
  for (const Phone& p : sim.phones) out += " " + p.id.udid + "=" + std::to_string(p.device_id);
  return out;
}

}  // namespace

// Standard exceptions, from a bad word to one thrown inside the simulation, become an error reply,
// so a failed command does not end its caller. The reply carries no newline; serve_control_stream
// adds it.
std::string run_control_command(Sim& sim, const std::string& line) {
  using Handler = std::function<std::string(Sim&, Words&)>;
  static const std::map<std::string, Handler> commands = {
      {"unplug", unplug}, {"replug", replug},   {"cut", cut},           {"stall", stall},
      {"release", release}, {"short-file", short_file}, {"fail", fail}, {"throttle", throttle},
      {"clear", clear}, {"counters", counters}, {"phones", phones},
      {"trust", [](Sim& s, Words& w) { return tap(s, w, true); }},
      {"dont-trust", [](Sim& s, Words& w) { return tap(s, w, false); }},
      {"trust-after", trust_after},
      {"lock", [](Sim& s, Words& w) { return set_lock(s, w, LockState::locked); }},
      {"unlock", [](Sim& s, Words& w) { return set_lock(s, w, LockState::unlocked); }},
      {"restart", restart}, {"reset-trust", reset_trust_command}, {"pair-record", pairing_record},
      {"pair-record-of", pair_record_of},
      {"tls-stall", [](Sim& s, Words& w) { return tls_fault(s, w, TlsFault::stall); }},
      {"tls-close", [](Sim& s, Words& w) { return tls_fault(s, w, TlsFault::close); }},
      {"session-error", [](Sim& s, Words& w) { return answer_error(s, w, &Faults::session_error); }},
      {"pair-error", [](Sim& s, Words& w) { return answer_error(s, w, &Faults::pair_error); }}};
  try {
    Words words(line);
    if (words.done()) return "error empty command";
    const std::string name = words.next("command");
    auto it = commands.find(name);
    if (it == commands.end()) return "error unknown command " + name;
    // Held for the whole handler, so threads that lock sim.mu see a command's changes together;
    // the handlers here rely on it and do not lock for themselves.
    std::unique_lock lock(sim.mu);
    return it->second(sim, words);
  } catch (const std::exception& e) {
    return std::string("error ") + e.what();
  }
}

}  // namespace devsim

namespace devsim {

namespace {
// write() may take only part of the text, so the loop goes on from done, and an interrupted call
// (EINTR) is repeated. A result of 0 counts as failure, since repeating it could loop for ever.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

void serve_control_stream(Sim& sim, int in, int out) {
  // Holds what came after the last newline, since a read may end in mid-command: "phones\r\ncoun"
  // runs phones and keeps "coun" until the rest arrives.
  std::string pending;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pending.append(buf, static_cast<size_t>(n));
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      // Lets lines ended by CR LF work: Words treats only space and tab as blanks, so a CR left
      // here would become part of the last word.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!write_all(out, run_control_command(sim, line) + "\n")) return;
    }
  }
}

}  // namespace devsim
