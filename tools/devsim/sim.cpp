/*
 * Keeps the simulated phones' plug state and what hangs on it: device ids, single-use service
 * ports, event delivery and armed faults. A connection carries the plug generation it began with;
 * unplugging raises that number, shuts the phone's sockets and drops its ports, so waits end and
 * later checks fail. Waits sleep on `changed` and test generation numbers, since one condition
 * variable serves many reasons to wake. For each request a service calls begin_request before
 * replying and end_request afterwards, and next_payload_slice decides how much of a read may go
 * out in one piece.
 */
#include "tools/devsim/sim.h"

#include <sys/socket.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <thread>

#include "tools/devsim/mux_wire.h"

namespace devsim {
namespace fs = std::filesystem;

namespace {

constexpr uint16_t LOCKDOWN_PORT = 62078;
constexpr uint16_t FIRST_SERVICE_PORT = 49152;

// Tries once without blocking, because callers hold `mu`. A full socket buffer, a partial write
// and an error all count as failure; after a partial write the stream holds a broken packet, so
// callers shut the socket down instead of trying again.
bool send_now(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

std::string random_hex(size_t digits) {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string out;
  for (size_t i = 0; i < digits; ++i) out += "0123456789ABCDEF"[hex(rd)];
  return out;
}

std::string random_uuid() {
  const std::string h = random_hex(32);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

Sim::Sim(const std::vector<PhoneIdentity>& identities, const SimSettings& sim_settings)
    : settings(sim_settings), system_buid(random_uuid()) {
  for (const PhoneIdentity& id : identities) {
    Phone phone;
    phone.id = id;
    // canonical throws when the path does not exist; the check below then refuses a root that
    // exists but is a file.
    phone.real_root = fs::canonical(id.root);
    if (!fs::is_directory(phone.real_root)) throw std::runtime_error(id.root.string() + " is not a folder");
    phone.trust.key = rsa_key(settings.key_cache, "phone-" + id.udid);
    // Growing the vector moves the phones. After construction it must keep its size, since replug
    // threads hold references into it and service ports hold indexes.
    phones.push_back(std::move(phone));
  }
}

Phone* Sim::phone_by_device_id(uint32_t device_id) {
  // Unplugged phones carry id 0, so without this check a lookup of 0 would return the first of
  // them.
  if (device_id == 0) return nullptr;
  for (Phone& p : phones)
    if (p.device_id == device_id) return &p;
  return nullptr;
}

Phone* Sim::phone_by_udid(const std::string& udid) {
  for (Phone& p : phones)
    if (p.id.udid == udid) return &p;
  return nullptr;
}

Phone* Sim::phone_by_name_or_index(const std::string& word) {
  // The UDID goes first: a phone whose UDID is "1" wins over the phone at index 1.
  if (Phone* p = phone_by_udid(word)) return p;
  if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return nullptr;
  const size_t index = std::stoul(word);
  return index < phones.size() ? &phones[index] : nullptr;
}

void Sim::plug(Phone& phone) {
  if (phone.device_id != 0) return;
  // A phone plugged in again asks anew: "Don't Trust" lasts for one connection of the cable.
  phone.trust.dialog = TrustDialog::none;
  phone.trust.dialog_generation++;
  phone.device_id = next_device_id_++;
  phone.counters["plugs"]++;
  send_event_to_listeners(attached_event(phone).get());
  changed.notify_all();
}

void Sim::unplug(Phone& phone, std::optional<std::chrono::milliseconds> replug_after) {
  if (phone.device_id != 0) {
    // Built before the id is cleared, as the event has to name the device that went away.
    Plist event = detached_event(phone.device_id);
    phone.device_id = 0;
    phone.plug_generation++;
    phone.counters["unplugs"]++;
    // Shutting down ends reads and writes blocked on these sockets but leaves the descriptors
    // open.
    for (int fd : phone.device_sockets) ::shutdown(fd, SHUT_RDWR);
    std::erase_if(ports_, [&](const auto& entry) { return &phones[entry.second.phone] == &phone; });
    send_event_to_listeners(event.get());
    changed.notify_all();
  }
  // Outside the block above, so a phone that is already out can still have a replug armed.
  if (replug_after) replug_later(phone, *replug_after);
}

void Sim::restart(Phone& phone) {
  unplug(phone, std::nullopt);
  // Set between unplug and plug, so the phone is already waiting for its first unlock when the
  // Attached event goes out.
  phone.trust.lock = LockState::not_unlocked_since_restart;
  phone.trust.dialog = TrustDialog::none;
  phone.trust.dialog_generation++;
  plug(phone);
}

void Sim::announce_paired(const Phone& phone) { send_event_to_listeners(paired_event(phone.device_id).get()); }

void Sim::replug_later(Phone& phone, std::chrono::milliseconds delay) {
  // Ties the timer to this one absence. Armed at generation 4, it gives up if the phone was
  // plugged in by hand and pulled again meanwhile, because the generation is then 5. The thread is
  // detached, so the Sim and the phone must outlive the delay.
  const uint64_t generation = phone.plug_generation;
  std::thread([this, &phone, generation, delay] {
    // Blocks until the caller lets go of `mu`; the delay counts from then.
    std::unique_lock lock(mu);
    const auto deadline = std::chrono::steady_clock::now() + delay;
    changed.wait_until(lock, deadline, [&] { return phone.plug_generation != generation || phone.device_id != 0; });
    if (phone.plug_generation == generation && phone.device_id == 0) plug(phone);
  }).detach();
}

void Sim::send_event_to_listeners(plist_t event) {
  // Unsolicited messages carry tag 0. A subscriber that stops reading is dropped, not waited for.
  const std::string packet = mux_packet(0, event);
  // A failed subscriber is shut down but stays in the set until remove_listener is called for it.
  for (int fd : listeners_)
    if (!send_now(fd, packet)) ::shutdown(fd, SHUT_RDWR);
}

// A new subscriber first hears of the phones already plugged in, as if each had just been
// attached.
void Sim::add_listener(int fd) {
  listeners_.insert(fd);
  for (const Phone& phone : phones)
    if (phone.device_id != 0 && !send_now(fd, mux_packet(0, attached_event(phone).get()))) ::shutdown(fd, SHUT_RDWR);
}

void Sim::remove_listener(int fd) { listeners_.erase(fd); }

// Searches upward from the port after the last one given out, passing ports not yet claimed and
// 62078, which lies inside the range. After 62077 comes 62079, and after 65535 comes 49152. The
// search ends only if some port in the range is free.
uint16_t Sim::open_service_port(Phone& phone) {
  // Real lockdownd hands out a fresh port for every StartService; so do we, wrapping around.
  uint16_t port = next_port_;
  while (port == LOCKDOWN_PORT || ports_.count(port)) port = port == 65535 ? FIRST_SERVICE_PORT : port + 1;
  next_port_ = port == 65535 ? FIRST_SERVICE_PORT : static_cast<uint16_t>(port + 1);
  // The index comes from pointer arithmetic, so `phone` must be an element of `phones`, not a
  // copy.
  ports_[port] = ServicePort{static_cast<size_t>(&phone - phones.data()), phone.plug_generation};
  return port;
}

// A refused claim leaves the port in place for the phone it belongs to; a granted one uses it up.
bool Sim::claim_service_port(const Phone& phone, uint16_t port) {
  auto it = ports_.find(port);
  if (it == ports_.end() || &phones[it->second.phone] != &phone || it->second.generation != phone.plug_generation)
    return false;
  ports_.erase(it);
  return true;
}

bool Sim::begin_request(std::unique_lock<std::mutex>& lock, Phone& phone, uint64_t generation,
                        const std::string& kind) {
  phone.counters[kind]++;
  auto stall = phone.faults.stalls.find(kind);
  if (stall == phone.faults.stalls.end()) return phone.plug_generation == generation;
  const std::chrono::milliseconds duration = stall->second;
  // Erased before waiting, because the wait releases the lock: another request of the same kind
  // arriving meanwhile is not held by this stall.
  phone.faults.stalls.erase(stall);
  return hold(lock, phone, generation, duration);
}

bool Sim::hold_payload(std::unique_lock<std::mutex>& lock, Phone& phone, uint64_t generation) {
  return hold(lock, phone, generation, phone.faults.payload_stall);
}

bool Sim::hold(std::unique_lock<std::mutex>& lock, Phone& phone, uint64_t generation, std::chrono::milliseconds duration) {
  phone.counters["stalled"]++;
  // Taken at the start, so a release given earlier does not end this stall. Running out of time
  // and being released both return true; an unplug gives false.
  const uint64_t release = phone.release_generation;
  auto over = [&] { return phone.plug_generation != generation || phone.release_generation != release; };
  if (duration.count() == 0)
    changed.wait(lock, over);
  else
    changed.wait_for(lock, duration, over);
  return phone.plug_generation == generation;
}

void Sim::begin_mux_request(std::unique_lock<std::mutex>& lock, const std::string& kind) {
  mux_counters[kind]++;
  auto stall = mux_stalls.find(kind);
  if (stall == mux_stalls.end()) return;
  const std::chrono::milliseconds duration = stall->second;
  mux_stalls.erase(stall);
  mux_counters["stalled"]++;
  const uint64_t release = mux_release_generation;
  auto over = [&] { return mux_release_generation != release; };
  if (duration.count() == 0)
    changed.wait(lock, over);
  else
    changed.wait_for(lock, duration, over);
}

void Sim::end_request(Phone& phone, const std::string& kind) {
  Faults& f = phone.faults;
  if (!f.unplug_after_requests || (!f.unplug_kind.empty() && f.unplug_kind != kind)) return;
  // Armed with 2, the first matching reply leaves 1 and the second reaches 0 and pulls the cable.
  if (--*f.unplug_after_requests > 0) return;
  f.unplug_after_requests.reset();
  unplug(phone, f.replug_after);
}

PayloadSlice Sim::next_payload_slice(Phone& phone, size_t wanted) {
  Faults& f = phone.faults;
  PayloadSlice slice{wanted, PayloadSlice::After::go_on};
  if (f.throttle_bytes_per_second > 0) {
    // Twenty slices a second keep the pace even without sleeping precisely.
    const uint64_t step = std::max<uint64_t>(1, f.throttle_bytes_per_second / 20);
    slice.bytes = static_cast<size_t>(std::min<uint64_t>(slice.bytes, step));
  }
  // Each call sees the slice as shortened by the one before, so the nearest limit wins, and on a
  // tie the later call does. With 100 wanted, a stall at 60 and a cut at 40, the slice becomes 60
  // with a stall, then 40 with a cut, and the stall is left with 20 to go.
  auto limit = [&](std::optional<uint64_t>& left, PayloadSlice::After what) {
    if (!left) return;
    if (*left <= slice.bytes) {
      slice.bytes = static_cast<size_t>(*left);
      slice.after = what;
    }
  };
  limit(f.stall_after_bytes, PayloadSlice::After::stall);
  limit(f.cut_after_bytes, PayloadSlice::After::cut);
  limit(f.unplug_after_bytes, PayloadSlice::After::unplug);
  // Consume from both counters what will really go out.
  for (std::optional<uint64_t>* left : {&f.stall_after_bytes, &f.cut_after_bytes, &f.unplug_after_bytes})
    if (*left) **left -= slice.bytes;
  // Only the fault that fires is disarmed. One that tied and lost stays at 0 and fires on the next
  // call with an empty slice.
  if (slice.after == PayloadSlice::After::stall) f.stall_after_bytes.reset();
  if (slice.after == PayloadSlice::After::cut) f.cut_after_bytes.reset();
  if (slice.after == PayloadSlice::After::unplug) f.unplug_after_bytes.reset();
  phone.counters["afc.read_payload_bytes"] += slice.bytes;
  return slice;
}

}  // namespace devsim
