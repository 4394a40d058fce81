#pragma once
// The connection check of step 1: reach the phone, tell its name and version, and look whether
// its Photos database is readable. Runs on the worker; no widgets.
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/device_services.h"
#include "window/job.h"

namespace ae::gui {

// Checks the phone with this UDID, or, without one, posts the attached phones to the queue and
// checks the only one; with several it checks none, leaving the choice to the user. Logs through
// the engine's log channel and posts the checked phone's name and version to the queue. Raises
// RunAborted with the connection help when no phone answers, Cancelled when the user stopped it.
void check_connection(DeviceLibrary& library, std::string_view lang, MessageQueue& queue,
                      const std::optional<std::string>& udid = std::nullopt);

}  // namespace ae::gui
