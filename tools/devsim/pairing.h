#pragma once
// Pairing as a real phone does it: the Trust alert, the lock, the PCs the phone trusts, and the
// pair records that the PC's mobile-device service keeps. Everything here expects `sim.mu` held.
#include <optional>
#include <string>

#include "tools/devsim/plist_util.h"
#include "tools/devsim/sim.h"

namespace devsim {

// The PC paired with the phone before this run: its record is in the PC's store and the phone
// trusts it, as after a "Trust" tapped on an earlier day.
void seed_pairing(Sim& sim, Phone& phone);

// Answers a lockdown Pair request: an EscrowBag once the user trusts the PC, an error name
// (PasswordProtected, PairingDialogResponsePending, UserDeniedPairing, ...) until then.
void answer_pair(Sim& sim, Phone& phone, plist_t request, plist_t reply);

// What StartSession meets for this HostID.
struct SessionHost {
  std::optional<KnownHost> known;  // the PC, when the phone trusts it
  bool forgotten = false;          // a PC the phone knew before its trust was reset
};
SessionHost session_host(const Phone& phone, const std::string& host_id);

// The user's taps on the alert; false when no alert is on the screen.
bool tap_trust(Sim& sim, Phone& phone);
bool tap_dont_trust(Sim& sim, Phone& phone);
// "Reset Location & Privacy": the phone forgets every PC; the PCs keep their records.
void reset_trust(Phone& phone, ForgottenHost answer);

}  // namespace devsim
