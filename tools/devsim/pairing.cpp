/*
 * Plays both sides of pairing: the phone's trust state and the alert its user taps. A Pair request
 * from an unknown PC raises the alert and is answered as pending. A tap changes the state, and the
 * PC's next Pair request then succeeds or is denied. dialog_generation grows whenever an alert
 * appears or is answered, which lets a delayed tap tell whether its own alert is still showing.
 */
#include "tools/devsim/pairing.h"

#include <thread>

namespace devsim {
namespace {

// Shows the alert, and arms the user's tap when the run gives a delay for it.
void show_dialog(Sim& sim, Phone& phone, const std::string& buid) {
  PhoneTrust& trust = phone.trust;
  trust.dialog = TrustDialog::pending;
  trust.dialog_buid = buid;
  // This number identifies the alert just shown, and the thread below keeps a copy of it.
  const uint64_t generation = ++trust.dialog_generation;
  phone.counters["trust.dialogs"]++;
  // Without a delay the alert stays pending until tap_trust or tap_dont_trust is called.
  if (!trust.trust_after) return;
  const auto delay = *trust.trust_after;
  std::thread([&sim, &phone, generation, delay] {
    std::unique_lock lock(sim.mu);
    // Waits with the lock released, and ends early once the alert has been answered. If alert 5 is
    // tapped in time the generation becomes 6, and the check below then leaves the state alone.
    sim.changed.wait_for(lock, delay, [&] { return phone.trust.dialog_generation != generation; });
    if (phone.trust.dialog_generation == generation) tap_trust(sim, phone);
  }).detach();
}

}  // namespace

void seed_pairing(Sim& sim, Phone& phone) {
  const Key root = rsa_key(sim.settings.key_cache, "pc-root");
  const Key host = rsa_key(sim.settings.key_cache, "pc-host");
  const std::string root_certificate = certificate_pem(root.get(), root.get(), true);
  // Built from the phone's own key, which is also what answer_pair demands of the device
  // certificate in a Pair request.
  const std::string device_certificate = certificate_pem(phone.trust.key.get(), root.get(), false);
  const std::string host_id = random_uuid();
  Plist record = new_dict();
  set_data(record.get(), "DeviceCertificate", device_certificate);
  set_data(record.get(), "HostCertificate", certificate_pem(host.get(), root.get(), false));
  set_data(record.get(), "HostPrivateKey", private_key_pem(host.get()));
  set_data(record.get(), "RootCertificate", root_certificate);
  set_data(record.get(), "RootPrivateKey", private_key_pem(root.get()));
  set_string(record.get(), "SystemBUID", sim.system_buid);
  set_string(record.get(), "HostID", host_id);
  set_data(record.get(), "EscrowBag", random_hex(64));
  set_string(record.get(), "WiFiMACAddress", "a4:83:e7:00:00:01");
  sim.pair_records[phone.id.udid] = to_binary(record.get());
  // The phone's half of the pairing, in the same form that answer_pair stores, under the HostID
  // written to the record.
  phone.trust.hosts[host_id] = KnownHost{certificate_der(root_certificate), device_certificate};
  // With the BUID trusted, a new Pair request from this PC passes without an alert.
  phone.trust.trusted_buids.insert(sim.system_buid);
}

void answer_pair(Sim& sim, Phone& phone, plist_t request, plist_t reply) {
  auto error = [&](const std::string& name) { set_string(reply, "Error", name); };
  PhoneTrust& trust = phone.trust;
  plist_t record = plist_dict_get_item(request, "PairRecord");
  const std::string host_id = string_of(record, "HostID");
  const std::string buid = string_of(record, "SystemBUID");
  const std::string device_certificate = data_of(record, "DeviceCertificate");
  const std::string root_der = certificate_der(data_of(record, "RootCertificate"));
  // An injected error comes before the checks, so it answers even a malformed request.
  if (!phone.faults.pair_error.empty()) return error(phone.faults.pair_error);
  if (!record || host_id.empty() || buid.empty() || root_der.empty() ||
      !certificate_holds_key(device_certificate, trust.key.get()))
    return error("InvalidPairRecord");
  // The alert shows only on an unlocked phone.
  if (trust.lock != LockState::unlocked) return error("PasswordProtected");
  // Trust hangs on the SystemBUID, not the HostID, so a PC that comes back with a new HostID is
  // not asked about again.
  if (!trust.trusted_buids.count(buid)) {
    if (trust.dialog == TrustDialog::denied) return error("UserDeniedPairing");
    // The alert is raised only when there is none. A PC that repeats its request while one is
    // pending gets the same answer without starting a second delayed tap.
    if (trust.dialog == TrustDialog::none) show_dialog(sim, phone, buid);
    return error("PairingDialogResponsePending");
  }
  trust.hosts[host_id] = KnownHost{root_der, device_certificate};
  // Keeps a HostID from being both known and forgotten once the PC has paired again.
  trust.forgotten_hosts.erase(host_id);
  set_data(reply, "EscrowBag", random_hex(64));
}

SessionHost session_host(const Phone& phone, const std::string& host_id) {
  SessionHost out;
  // Copies the entry, so the result stays valid if the phone's trust is reset later.
  if (auto it = phone.trust.hosts.find(host_id); it != phone.trust.hosts.end()) out.known = it->second;
  out.forgotten = phone.trust.forgotten_hosts.count(host_id) > 0;
  return out;
}

bool tap_trust(Sim& sim, Phone& phone) {
  PhoneTrust& trust = phone.trust;
  if (trust.dialog != TrustDialog::pending) return false;
  // Trusts the PC named when the alert was raised. Its host entry is added only by its next Pair
  // request.
  trust.trusted_buids.insert(trust.dialog_buid);
  trust.dialog = TrustDialog::none;
  // Together with the notify this wakes a waiting delayed tap, which then finds that its alert has
  // gone.
  trust.dialog_generation++;
  sim.changed.notify_all();
  return true;
}

bool tap_dont_trust(Sim& sim, Phone& phone) {
  PhoneTrust& trust = phone.trust;
  if (trust.dialog != TrustDialog::pending) return false;
  trust.dialog = TrustDialog::denied;
  trust.dialog_generation++;
  sim.changed.notify_all();
  return true;
}

void reset_trust(Phone& phone, ForgottenHost answer) {
  PhoneTrust& trust = phone.trust;
  // The HostIDs must be saved before the map is cleared, as session_host uses them to tell a
  // forgotten PC from an unknown one.
  for (const auto& [host_id, host] : trust.hosts) trust.forgotten_hosts.insert(host_id);
  trust.hosts.clear();
  trust.trusted_buids.clear();
  trust.forgotten_answer = answer;
}

}  // namespace devsim
