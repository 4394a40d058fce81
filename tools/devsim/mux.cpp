/*
 * Answers usbmux clients, one thread per connection, from the phones and pair records held in the
 * shared Sim. serve_mux_client reads framed requests in a loop and picks a handler by MessageType.
 * Most requests get one reply and the loop goes on, but Listen and Connect take the socket over
 * and end the loop when they return. Sim state is guarded by sim.mu, which the handlers release
 * before slow sends, except where a reply must come before an event.
 */
#include "tools/devsim/mux.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <string>

#include "tools/devsim/mux_wire.h"
#include "tools/devsim/services.h"

namespace devsim {
namespace {

// A Connect to this port gets serve_lockdown. Any other port must first be claimed through
// claim_service_port and then gets serve_afc.
constexpr uint16_t LOCKDOWN_PORT = 62078;

// Builds the whole list under the lock and sends it after the release, so a slow client does not
// hold up the other threads. Phones whose device_id is 0 are left out, and with none left the
// client gets an empty array.
void list_devices(Sim& sim, int fd, uint32_t tag) {
  Plist reply = new_dict();
  plist_t list = plist_new_array();
  {
    std::unique_lock lock(sim.mu);
    for (const Phone& phone : sim.phones) {
      if (phone.device_id == 0) continue;
      plist_t entry = plist_new_dict();
      // The dictionary takes over the node, hence release(): freeing it here as well would be a
      // double free.
      plist_dict_set_item(entry, "Properties", device_properties(phone).release());
      plist_array_append_item(list, entry);
    }
  }
  plist_dict_set_item(reply.get(), "DeviceList", list);
  send_all(fd, mux_packet(tag, reply.get()));
}

void read_pair_record(Sim& sim, int fd, uint32_t tag, const std::string& udid) {
  Plist reply = new_dict();
  {
    std::unique_lock lock(sim.mu);
    auto it = sim.pair_records.find(udid);
    if (it == sim.pair_records.end()) {
      // The lock is dropped before the send, as on the path where the record is found.
      lock.unlock();
      send_all(fd, mux_result(tag, MUX_BADDEV));
      return;
    }
    set_data(reply.get(), "PairRecordData", it->second);
  }
  send_all(fd, mux_packet(tag, reply.get()));
}

// The PC keeps the record the device library made at pairing, and tells subscribers.
void save_pair_record(Sim& sim, int fd, uint32_t tag, plist_t request) {
  const std::string udid = string_of(request, "PairRecordID");
  const std::string data = data_of(request, "PairRecordData");
  std::unique_lock lock(sim.mu);
  if (sim.refuse_saves || udid.empty() || data.empty()) {
    lock.unlock();
    send_all(fd, mux_result(tag, MUX_BADCOMMAND));
    return;
  }
  sim.pair_records[udid] = data;
  const auto device_id = uint_of(request, "DeviceID");
  Phone* phone = sim.phone_by_udid(udid);
  // Subscribers hear of the pairing only if the DeviceID in the request is the phone's present
  // one. With the phone at 3, a request carrying 2 or no DeviceID still stores the record but
  // announces nothing.
  const bool announce = phone && device_id && *device_id == phone->device_id;
  // Sent with the lock still held, so the saving client's answer goes out before the Paired event.
  if (!send_all(fd, mux_result(tag, MUX_OK))) return;
  if (announce) sim.announce_paired(*phone);
}

void delete_pair_record(Sim& sim, int fd, uint32_t tag, const std::string& udid) {
  std::unique_lock lock(sim.mu);
  // erase returns the number of records removed, so deleting an unknown UDID is answered with
  // MUX_BADDEV.
  const bool had = sim.pair_records.erase(udid) > 0;
  lock.unlock();
  send_all(fd, mux_result(tag, had ? MUX_OK : MUX_BADDEV));
}

void listen_for_events(Sim& sim, int fd, uint32_t tag) {
  {
    std::unique_lock lock(sim.mu);
    sim.mux_counters["mux.listeners.opened"]++;
    // The OK goes out before the descriptor is registered, both under one lock, so an event sent
    // to the registered listeners cannot arrive ahead of it.
    if (!send_all(fd, mux_result(tag, MUX_OK))) return;
    sim.add_listener(fd);
  }
  char buf[256];
  // A subscriber has nothing more to say, so its bytes are thrown away. The loop is there to
  // notice the end: recv gives 0 on a close and -1 on an error.
  while (::recv(fd, buf, sizeof buf, 0) > 0) {
  }
  std::unique_lock lock(sim.mu);
  // Must happen before the caller's Fd closes the socket. The system reuses descriptor numbers,
  // and a stale entry could send events into another client's connection.
  sim.remove_listener(fd);
  sim.mux_counters["mux.listeners.closed"]++;
}

// Registers the connection with its phone for the time it is served, so that an unplug can cut it.
class DeviceConnection {
 public:
  // Takes no lock itself, so the caller must hold sim.mu here. The destructor does lock, so the
  // caller must have let go by then.
  DeviceConnection(Sim& sim, Phone& phone, int fd) : sim_(sim), phone_(phone), fd_(fd) {
    phone_.device_sockets.insert(fd_);
    phone_.counters["connections.opened"]++;
  }
  ~DeviceConnection() {
    std::unique_lock lock(sim_.mu);
    phone_.device_sockets.erase(fd_);
    phone_.counters["connections.closed"]++;
  }
  // A copy would erase the descriptor and count the closing a second time.
  DeviceConnection(const DeviceConnection&) = delete;
  DeviceConnection& operator=(const DeviceConnection&) = delete;

 private:
  Sim& sim_;
  Phone& phone_;
  int fd_;
};

// Turns the connection into a device service and returns when that service ends. On a
// little-endian machine port 62078 (0xF27E) arrives as 32498 (0x7EF2), and ntohs swaps it back.
void connect_to_device(Sim& sim, int fd, uint32_t tag, uint64_t device_id, uint64_t port_number) {
  // The client sends the port in network order stored as an integer.
  const uint16_t port = ntohs(static_cast<uint16_t>(port_number));
  std::unique_lock lock(sim.mu);
  // The range check comes before the cast, which would otherwise cut 4294967297 down to 1 and pick
  // the wrong phone.
  Phone* phone = device_id <= UINT32_MAX ? sim.phone_by_device_id(static_cast<uint32_t>(device_id)) : nullptr;
  if (!phone) {
    lock.unlock();
    send_all(fd, mux_result(tag, MUX_BADDEV));
    return;
  }
  phone->counters["mux.Connect"]++;
  const bool lockdown = port == LOCKDOWN_PORT;
  if (!lockdown && !sim.claim_service_port(*phone, port)) {
    lock.unlock();
    send_all(fd, mux_result(tag, MUX_CONNREFUSED));
    return;
  }
  // Read under the same lock as the lookup, so it belongs to the plug-in during which this
  // connection was accepted.
  const uint64_t generation = phone->plug_generation;
  DeviceConnection registered(sim, *phone, fd);
  // Released before the service runs, since it lasts as long as the client stays and the
  // destructor of registered needs the lock.
  lock.unlock();
  if (!send_all(fd, mux_result(tag, MUX_OK))) return;
  if (lockdown)
    serve_lockdown(sim, *phone, fd, generation);
  else
    serve_afc(sim, *phone, fd, generation);
}

}  // namespace

void serve_mux_client(Sim& sim, Fd fd) {
  {
    std::unique_lock lock(sim.mu);
    sim.mux_counters["mux.connections.opened"]++;
  }
  for (;;) {
    MuxRequest request;
    // The client has gone or its framing is broken. The next header can no longer be found then,
    // so the connection ends without a reply.
    if (!read_mux_request(fd.get(), request)) break;
    const std::string type = string_of(request.body.get(), "MessageType");
    {
      std::unique_lock lock(sim.mu);
      sim.begin_mux_request(lock, "mux." + (type.empty() ? "?" : type));
    }
    // Never answer BADVERSION: the client would fall back to the old binary protocol.
    if (request.version != MUX_VERSION_PLIST || !request.body) {
      if (!send_all(fd.get(), mux_result(request.tag, MUX_BADCOMMAND))) break;
      continue;
    }
    if (type == "ListDevices") {
      list_devices(sim, fd.get(), request.tag);
    } else if (type == "Listen") {
      listen_for_events(sim, fd.get(), request.tag);
      break;
    } else if (type == "ReadBUID") {
      Plist reply = new_dict();
      set_string(reply.get(), "BUID", sim.system_buid);
      send_all(fd.get(), mux_packet(request.tag, reply.get()));
    } else if (type == "ReadPairRecord") {
      read_pair_record(sim, fd.get(), request.tag, string_of(request.body.get(), "PairRecordID"));
    } else if (type == "SavePairRecord") {
      save_pair_record(sim, fd.get(), request.tag, request.body.get());
    } else if (type == "DeletePairRecord") {
      delete_pair_record(sim, fd.get(), request.tag, string_of(request.body.get(), "PairRecordID"));
    } else if (type == "Connect") {
      connect_to_device(sim, fd.get(), request.tag, uint_of(request.body.get(), "DeviceID").value_or(0),
                        uint_of(request.body.get(), "PortNumber").value_or(0));
      break;
    } else {
      send_all(fd.get(), mux_result(request.tag, MUX_BADCOMMAND));
    }
  }
  std::unique_lock lock(sim.mu);
  sim.mux_counters["mux.connections.closed"]++;
}

}  // namespace devsim
