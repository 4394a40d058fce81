#pragma once
// `album_export --list-devices`: the attached phones, for choosing one with --udid.
#include "engine/album_export.h"

namespace ae {

// Logs each attached phone's name, iOS version and UDID in the options' language, or that none
// is attached. RunAborted with the connection help when the mobile-device service cannot be asked.
void list_devices(const RunOptions& options);

}  // namespace ae
