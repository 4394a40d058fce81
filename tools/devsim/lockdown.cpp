// lockdownd: 4-byte big-endian length + plist; every reply names its Request. The session runs
// inside TLS, as on a real phone: StartSession answers EnableSessionSSL true and the handshake
// follows on the same connection; StopSession ends TLS and the connection goes on in plain text.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "tools/devsim/pairing.h"
#include "tools/devsim/plist_util.h"
#include "tools/devsim/services.h"
#include "tools/devsim/socket_io.h"
#include "tools/devsim/tls.h"

namespace devsim {
namespace {

// The length comes from the client, so it is checked against this limit before a buffer of that
// size is allocated.
constexpr uint32_t MAX_MESSAGE = 1 << 20;
const char* const AFC_SERVICE = "com.apple.afc";

// One lockdown connection: plain text, or inside the session's TLS.
class LockdownLink {
 public:
  LockdownLink(int fd, std::chrono::milliseconds idle) : fd_(fd), idle_(idle) {}

  // False when the PC is gone, sent garbage, or stayed silent for longer than a phone waits.
  bool read_message(Plist& message) {
    if (!(tls_ && tls_->pending())) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(idle_.count())) != 1) return false;
    }
    uint32_t be_length = 0;
    if (!read_exact(&be_length, sizeof be_length)) return false;
    const uint32_t length = ntohl(be_length);
    if (length == 0 || length > MAX_MESSAGE) return false;
    std::string body(length, '\0');
    if (!read_exact(body.data(), body.size())) return false;
    message = parse_plist(body);
    return message && plist_get_node_type(message.get()) == PLIST_DICT;
  }

  bool send_message(plist_t message) {
    const std::string xml = to_xml(message);
    const uint32_t be_length = htonl(static_cast<uint32_t>(xml.size()));
    const std::string packet = std::string(reinterpret_cast<const char*>(&be_length), sizeof be_length) + xml;
    return tls_ ? tls_->write_all(packet) : send_all(fd_, packet);
  }

  void start_tls(std::unique_ptr<TlsSession> tls) { tls_ = std::move(tls); }
  void end_tls() {
    if (!tls_) return;
    tls_->end(fd_);
    tls_.reset();
  }
  int fd() const { return fd_; }

 private:
  bool read_exact(void* data, size_t size) { return tls_ ? tls_->read_exact(data, size) : recv_exact(fd_, data, size); }
  int fd_;
  std::chrono::milliseconds idle_;
  std::unique_ptr<TlsSession> tls_;
};

// The values a phone answers to GetValue, for one key or (without a key) all at once.
Plist device_values(const Phone& phone) {
  Plist all = new_dict();
  set_string(all.get(), "DeviceName", phone.id.name);
  set_string(all.get(), "ProductVersion", phone.id.version);
  set_string(all.get(), "UniqueDeviceID", phone.id.udid);
  set_string(all.get(), "ProductType", "iPhone14,5");
  set_string(all.get(), "ProductName", "iPhone OS");
  set_string(all.get(), "DeviceClass", "iPhone");
  set_string(all.get(), "BuildVersion", "20H115");
  set_string(all.get(), "HardwareModel", "D17AP");
  set_string(all.get(), "CPUArchitecture", "arm64e");
  set_string(all.get(), "SerialNumber", "DEVSIM" + phone.id.udid.substr(phone.id.udid.size() - 6));
  set_string(all.get(), "ActivationState", "Activated");
  set_string(all.get(), "WiFiAddress", "a4:83:e7:00:00:01");
  set_data(all.get(), "DevicePublicKey", public_key_pem(phone.trust.key.get()));
  set_bool(all.get(), "PasswordProtected", true);
  return all;
}

// What the session's handshake is to meet, decided under the lock when StartSession is answered.
struct SessionStart {
  enum class Then { nothing, handshake, stall, close } then = Then::nothing;
  KnownHost host;
};

// State of one lockdown connection. An empty id means no session is open; StartSession fills it,
// StopSession clears it, and StartService needs it to be filled.
struct Session {
  std::string id;
};

// Holds a handshake that the phone never answers, reading and dropping what the PC sends,
// until the PC gives up, the cable comes out or the fault is cleared.
void stall_handshake(Sim& sim, Phone& phone, int fd, uint64_t generation) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) == 1) {
      char buf[4096];
      if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
    std::unique_lock lock(sim.mu);
    if (phone.plug_generation != generation || phone.faults.tls != TlsFault::stall) return;
  }
}

// Closes the connection as the PC's ClientHello arrives, as a phone that refuses the PC does.
void close_handshake(int fd) {
  pollfd p{fd, POLLIN, 0};
  char buf[4096];
  if (::poll(&p, 1, 5000) == 1) ::recv(fd, buf, sizeof buf, 0);
  ::shutdown(fd, SHUT_RDWR);
}

// Fills `reply` for one request; returns false when the connection should end after it.
bool answer(Sim& sim, Phone& phone, Session& session, SessionStart& start, plist_t request, const std::string& name,
            plist_t reply) {
  auto error = [&](const std::string& text) { set_string(reply, "Error", text); };
  if (name == "QueryType") {
    set_string(reply, "Type", "com.apple.mobile.lockdown");
  } else if (name == "GetValue") {
    const std::string key = string_of(request, "Key");
    Plist all = device_values(phone);
    if (!string_of(request, "Domain").empty()) {
      error("MissingValue");
    } else if (key.empty()) {
      plist_dict_set_item(reply, "Value", all.release());
    } else if (plist_t value = plist_dict_get_item(all.get(), key.c_str())) {
      set_string(reply, "Key", key);
      plist_dict_set_item(reply, "Value", plist_copy(value));
    } else {
      error("MissingValue");
    }
  } else if (name == "Pair") {
    std::unique_lock lock(sim.mu);
    answer_pair(sim, phone, request, reply);
  } else if (name == "ValidatePair") {
    // Only sent for versions below 7; any reply without an error passes.
  } else if (name == "StartSession") {
    std::unique_lock lock(sim.mu);
    const SessionHost host = session_host(phone, string_of(request, "HostID"));
    const bool forgotten_closes = host.forgotten && phone.trust.forgotten_answer == ForgottenHost::close_tls;
    if (!phone.faults.session_error.empty()) {
      error(phone.faults.session_error);
    } else if (phone.trust.lock == LockState::not_unlocked_since_restart) {
      error("PasswordProtected");
    } else if (!host.known && !forgotten_closes) {
      error("InvalidHostID");
    } else {
      session.id = random_uuid();
      set_string(reply, "SessionID", session.id);
      set_bool(reply, "EnableSessionSSL", true);
      if (forgotten_closes || phone.faults.tls == TlsFault::close) {
        start.then = SessionStart::Then::close;
      } else if (phone.faults.tls == TlsFault::stall) {
        start.then = SessionStart::Then::stall;
      } else {
        start.then = SessionStart::Then::handshake;
        start.host = *host.known;
      }
    }
  } else if (name == "StopSession") {
    session.id.clear();
  } else if (name == "StartService") {
    const std::string service = string_of(request, "Service");
    if (session.id.empty()) {
      error("SessionInactive");
    } else if (service != AFC_SERVICE) {
      error("InvalidService");
    } else {
      std::unique_lock lock(sim.mu);
      set_string(reply, "Service", service);
      set_uint(reply, "Port", sim.open_service_port(phone));
      set_bool(reply, "EnableServiceSSL", false);
    }
  } else if (name == "Goodbye") {
    return false;
  } else {
    error("InvalidRequest");
  }
  return true;
}

}  // namespace

void serve_lockdown(Sim& sim, Phone& phone, int fd, uint64_t generation) {
  LockdownLink link(fd, sim.settings.lockdown_idle);
  Session session;
  for (;;) {
    Plist request;
    if (!link.read_message(request)) return;
    const std::string name = string_of(request.get(), "Request");
    {
      std::unique_lock lock(sim.mu);
      if (!sim.begin_request(lock, phone, generation, "lockdown." + (name.empty() ? "?" : name))) return;
    }
    Plist reply = new_dict();
    set_string(reply.get(), "Request", name);
    SessionStart start;
    const bool keep_open = answer(sim, phone, session, start, request.get(), name, reply.get());
    if (!link.send_message(reply.get())) return;
    if (name == "StopSession") link.end_tls();
    {
      std::unique_lock lock(sim.mu);
      sim.end_request(phone, "lockdown." + name);
    }
    if (start.then == SessionStart::Then::stall) {
      {
        std::unique_lock lock(sim.mu);
        phone.counters["tls.stalled"]++;
      }
      return stall_handshake(sim, phone, fd, generation);
    }
    if (start.then == SessionStart::Then::close) {
      {
        std::unique_lock lock(sim.mu);
        phone.counters["tls.closed"]++;
      }
      return close_handshake(fd);
    }
    if (start.then == SessionStart::Then::handshake) {
      auto tls = TlsSession::accept(fd, phone.trust.key.get(), start.host.device_certificate,
                                    start.host.root_certificate_der);
      std::unique_lock lock(sim.mu);
      phone.counters[tls ? "tls.sessions" : "tls.failed"]++;
      if (!tls) return;
      phone.counters["tls." + tls->version()]++;
      link.start_tls(std::move(tls));
    }
    if (!keep_open) return;
  }
}

}  // namespace devsim
