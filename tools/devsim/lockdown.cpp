// lockdownd: 4-byte big-endian length + plist; every reply names its Request; no TLS ever
// (the 1.3.0 client would wait forever on a handshake).
#include <arpa/inet.h>

#include <string>

#include "tools/devsim/plist_util.h"
#include "tools/devsim/services.h"
#include "tools/devsim/socket_io.h"

namespace devsim {
namespace {

// The length comes from the client, so it is checked against this limit before a buffer of that
// size is allocated.
constexpr uint32_t MAX_MESSAGE = 1 << 20;
const char* const AFC_SERVICE = "com.apple.afc";

// Returns false for a closed connection, a length of 0 or above the limit, and a body that is not
// a plist dictionary. serve_lockdown treats all of these alike and ends the connection without a
// reply.
bool read_message(int fd, Plist& message) {
  uint32_t be_length = 0;
  if (!recv_exact(fd, &be_length, sizeof be_length)) return false;
  const uint32_t length = ntohl(be_length);
  if (length == 0 || length > MAX_MESSAGE) return false;
  std::string body(length, '\0');
  if (!recv_exact(fd, body.data(), body.size())) return false;
  message = parse_plist(body);
  return message && plist_get_node_type(message.get()) == PLIST_DICT;
}

bool send_message(int fd, plist_t message) {
  const std::string xml = to_xml(message);
  const uint32_t be_length = htonl(static_cast<uint32_t>(xml.size()));
  std::string packet(reinterpret_cast<const char*>(&be_length), sizeof be_length);
  return send_all(fd, packet + xml);
}

// The values a phone answers to GetValue, for one key or (without a key) all at once.
Plist device_values(const Phone& phone) {
  // The whole set is built for each request, so that a reply for one key and the reply for all of
  // them draw on the same values.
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
  set_bool(all.get(), "PasswordProtected", false);
  return all;
}

// State of one lockdown connection. An empty id means no session is open; StartSession fills it,
// StopSession clears it, and StartService needs it to be filled.
struct Session {
  std::string id;
};

// Fills `reply` for one request; returns false when the connection should end after it.
bool answer(Sim& sim, Phone& phone, Session& session, plist_t request, const std::string& name, plist_t reply) {
  auto error = [&](const char* text) { set_string(reply, "Error", text); };
  if (name == "QueryType") {
    set_string(reply, "Type", "com.apple.mobile.lockdown");
  } else if (name == "GetValue") {
    const std::string key = string_of(request, "Key");
    Plist all = device_values(phone);
    // The values above belong to no domain, so a request that names one gets MissingValue even
    // when its key exists.
    if (!string_of(request, "Domain").empty()) {
      error("MissingValue");
    } else if (key.empty()) {
      // The reply takes over the tree, hence release(); otherwise it would be freed twice.
      plist_dict_set_item(reply, "Value", all.release());
    } else if (plist_t value = plist_dict_get_item(all.get(), key.c_str())) {
      set_string(reply, "Key", key);
      // The looked-up value still belongs to `all`, which frees it at the end of this branch, so
      // the reply needs its own copy.
      plist_dict_set_item(reply, "Value", plist_copy(value));
    } else {
      error("MissingValue");
    }
  } else if (name == "ValidatePair") {
    // Only sent for versions below 7; any reply without an error passes.
  } else if (name == "StartSession") {
    // The faults and the host id are shared with other threads. The trust fault comes first, so it
    // hides a wrong HostID.
    std::unique_lock lock(sim.mu);
    if (phone.faults.trust == Trust::lockdown_error) {
      error(phone.faults.trust_error.c_str());
    } else if (string_of(request, "HostID") != phone.host_id) {
      error("InvalidHostID");
    } else {
      session.id = random_hex(32);
      set_string(reply, "SessionID", session.id);
      set_bool(reply, "EnableSessionSSL", false);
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
      // open_service_port changes the shared port table, so the lock is held. The client then asks
      // the mux to Connect to this port, and that uses it up.
      std::unique_lock lock(sim.mu);
      set_string(reply, "Service", service);
      set_uint(reply, "Port", sim.open_service_port(phone));
      set_bool(reply, "EnableServiceSSL", false);
    }
  } else if (name == "Goodbye") {
    // The caller still sends the reply, which holds just the Request name, and then closes.
    return false;
  } else {
    error("InvalidRequest");
  }
  return true;
}

}  // namespace

// Each round reads a request, lets begin_request count or stall it, answers, and reports it to
// end_request.
void serve_lockdown(Sim& sim, Phone& phone, int fd, uint64_t generation) {
  Session session;
  for (;;) {
    Plist request;
    if (!read_message(fd, request)) return;
    const std::string name = string_of(request.get(), "Request");
    {
      // This lock must be gone before answer() runs, because that locks the same non-recursive
      // mutex itself.
      std::unique_lock lock(sim.mu);
      if (!sim.begin_request(lock, phone, generation, "lockdown." + (name.empty() ? "?" : name))) return;
    }
    Plist reply = new_dict();
    set_string(reply.get(), "Request", name);
    const bool keep_open = answer(sim, phone, session, request.get(), name, reply.get());
    if (!send_message(fd, reply.get())) return;
    {
      // Reported after the reply has been sent: end_request may unplug the phone, and the client
      // should have its answer by then.
      std::unique_lock lock(sim.mu);
      sim.end_request(phone, "lockdown." + name);
    }
    if (!keep_open) return;
  }
}

}  // namespace devsim
