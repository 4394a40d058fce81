#pragma once
// Reaching a phone as a user meets it: the Trust alert of a phone that never met this PC, a
// locked phone, "Don't Trust", a phone whose trust was reset (this PC's record no longer works),
// and the TLS error that some first Trusts end in.
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/device/device_services.h"

namespace ae {

inline constexpr double TRUST_WAIT_LIMIT = 300;     // seconds for a Trust tap or an unlock
inline constexpr double TRUST_ASK_INTERVAL = 1.5;   // between two questions to the phone
inline constexpr double AFTER_TRUST_PAUSE = 5;      // before the retry of a first Trust's TLS error

// A lockdown client for the phone with this UDID (the first attached one without), once it trusts
// this PC. While the phone shows the Trust alert or is locked it asks again every
// TRUST_ASK_INTERVAL seconds, with a waiting line and the events "trust_wait" or "unlock_wait"
// (and "trusted" when it goes on), for up to TRUST_WAIT_LIMIT seconds. A record the phone no
// longer accepts, or one that does not read as a record, is deleted and the phone paired anew,
// once. Raises RunAborted with the explanation for "Don't Trust", a wait that ran out, a record
// that could not be saved and a phone that refuses even the new record; Cancelled on Stop; the
// device library's error otherwise.
std::unique_ptr<LockdownClient> open_trusted(DeviceLibrary& library, const std::optional<std::string>& udid);

// What a phone that was asked who it is answered, for lists of phones.
enum class PhoneAnswer { answered, no_answer, trust_pending, locked, denied };
PhoneAnswer phone_answer_of(const std::exception& failure);

}  // namespace ae
