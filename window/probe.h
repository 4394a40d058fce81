#pragma once
// The connection check of step 1: reach the phone, tell its name and version, and look whether
// its Photos database is readable. Runs on the worker; no widgets.
#include <string_view>

#include "engine/device/device_services.h"
#include "window/job.h"

namespace ae::gui {

// Logs through the engine's log channel and posts the phone's name and version to the queue.
// Raises RunAborted with the connection help when no phone answers, Cancelled when the user
// stopped it.
void check_connection(DeviceLibrary& library, std::string_view lang, MessageQueue& queue);

}  // namespace ae::gui
