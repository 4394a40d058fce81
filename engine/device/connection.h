#pragma once
// Connecting to the phone, explaining a failed connection, and waiting for a phone whose cable
// was pulled.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/device/device_services.h"

namespace ae {

inline constexpr double RECONNECT_TIMEOUT = 600;
inline constexpr double RECONNECT_INTERVAL = 5;

// A lockdown client for the phone with this UDID, or for the first attached phone without one,
// once it trusts this PC (open_trusted); RunAborted with the help text otherwise.
std::unique_ptr<LockdownClient> connect(DeviceLibrary& library, const std::optional<std::string>& udid = std::nullopt);

// What to tell a user whose phone could not be reached, ending with the failure's detail.
std::string connection_help(const std::exception& err);
// That detail: the failure's kind, a colon and its message ("LockdownError: LOCKDOWN_E_...").
std::string failure_detail(const std::exception& err);

// Whether the platform's mobile-device service accepts connections on 127.0.0.1:27015.
bool _amds_listening(double timeout = 1.0);

// Whether the connection still works: "DCIM" can be looked up without an error.
bool _alive(AfcClient& afc);

// Waits for the phone to come back, trying `reconnect` every `interval` seconds for up to
// `timeout` seconds. Returns the new, working client; raises Cancelled or ConnectionLost.
AfcClient& _wait_reconnect(const std::function<AfcClient&()>& reconnect, const std::function<void()>& close_dead,
                           double timeout = RECONNECT_TIMEOUT, double interval = RECONNECT_INTERVAL);

}  // namespace ae
