#pragma once
// Names of the device library's error codes, for messages a user can send in.
#include <string>

namespace ae {

std::string lockdown_error_name(int code);
std::string afc_error_name(int code);
std::string idevice_error_name(int code);

}  // namespace ae
