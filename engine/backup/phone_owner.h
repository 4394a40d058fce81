#pragma once
// Each backup folder belongs to one phone: its state file records the phone's UDID and name, so
// that a second phone's backup never mixes into the first one's folders (with prune, the first
// phone's albums would otherwise be moved away as gone).
#include <filesystem>
#include <string>

#include "engine/backup/state_file.h"

namespace ae {

struct PhoneOwner {
  std::string udid;
  std::string name;
};

// FolderOfAnotherPhone, before anything is written, when the state file in `out` records another
// phone (the message names both); RunAborted when it records a UDID that is not text. A folder without a state file, or
// whose file records no phone, is this phone's.
void require_own_folder(const std::filesystem::path& out, const PhoneOwner& phone);

// The phone's UDID and name in the record: a folder that recorded none is adopted by this phone,
// and a phone renamed since keeps its new name.
void record_phone(StateRecord& record, const PhoneOwner& phone);

}  // namespace ae
