#pragma once
// The phones attached by cable: who they are, for choosing one of them.
#include <optional>
#include <string>
#include <vector>

#include "engine/device/device_services.h"
#include "engine/device/first_contact.h"

namespace ae {

struct PhoneInfo {
  std::string udid;
  std::string name;     // empty when the phone did not answer (locked, not trusted)
  std::string version;  // iOS version; empty as the name
  PhoneAnswer answer = PhoneAnswer::answered;  // why it did not, when it did not
};

// The UDIDs of the attached phones, asking no phone anything. RunAborted with the connection help
// when the mobile-device service cannot be asked.
std::vector<std::string> attached_phone_ids(DeviceLibrary& library);

// Every attached phone with its name and iOS version, asked for one after the other; a phone that
// does not answer is listed by its UDID alone. RunAborted as attached_phone_ids.
std::vector<PhoneInfo> attached_phones(DeviceLibrary& library);
// The same for these UDIDs.
std::vector<PhoneInfo> describe_phones(DeviceLibrary& library, const std::vector<std::string>& udids);

// One line for a user: "name / iOS version / UDID", or the UDID and a note when it did not answer.
std::string phone_line(const PhoneInfo& phone);

// The lines of every attached phone, each indented by `indent`, or a line saying that none is.
std::string phone_lines(const std::vector<PhoneInfo>& phones, const std::string& indent);

// RunAborted listing the attached phones when none has this UDID; nothing is opened otherwise.
void require_attached(DeviceLibrary& library, const std::string& udid);

}  // namespace ae
