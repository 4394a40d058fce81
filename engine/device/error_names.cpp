/*
 * Turns numeric error codes of the device library into their symbolic names. Each public function
 * hands its own table and family prefix to find_name, which scans the table and builds a
 * substitute from the prefix and the number when the code is not listed. Nothing here fails on an
 * unknown code or keeps state between calls.
 */
#include "engine/device/error_names.h"

namespace ae {
namespace {

// The name points to a string literal, so nothing has to be freed.
struct CodeName {
  int code;
  const char* name;
};

// Lockdown codes run downwards from 0 to -39 without a gap, then jump to -256. The numbers are
// stored with the names because they cannot serve as array indexes.
constexpr CodeName LOCKDOWN_NAMES[] = {
    {0, "LOCKDOWN_E_SUCCESS"},
    {-1, "LOCKDOWN_E_INVALID_ARG"},
    {-2, "LOCKDOWN_E_INVALID_CONF"},
    {-3, "LOCKDOWN_E_PLIST_ERROR"},
    {-4, "LOCKDOWN_E_PAIRING_FAILED"},
    {-5, "LOCKDOWN_E_SSL_ERROR"},
    {-6, "LOCKDOWN_E_DICT_ERROR"},
    {-7, "LOCKDOWN_E_RECEIVE_TIMEOUT"},
    {-8, "LOCKDOWN_E_MUX_ERROR"},
    {-9, "LOCKDOWN_E_NO_RUNNING_SESSION"},
    {-10, "LOCKDOWN_E_INVALID_RESPONSE"},
    {-11, "LOCKDOWN_E_MISSING_KEY"},
    {-12, "LOCKDOWN_E_MISSING_VALUE"},
    {-13, "LOCKDOWN_E_GET_PROHIBITED"},
    {-14, "LOCKDOWN_E_SET_PROHIBITED"},
    {-15, "LOCKDOWN_E_REMOVE_PROHIBITED"},
    {-16, "LOCKDOWN_E_IMMUTABLE_VALUE"},
    {-17, "LOCKDOWN_E_PASSWORD_PROTECTED"},
    {-18, "LOCKDOWN_E_USER_DENIED_PAIRING"},
    {-19, "LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING"},
    {-20, "LOCKDOWN_E_MISSING_HOST_ID"},
    {-21, "LOCKDOWN_E_INVALID_HOST_ID"},
    {-22, "LOCKDOWN_E_SESSION_ACTIVE"},
    {-23, "LOCKDOWN_E_SESSION_INACTIVE"},
    {-24, "LOCKDOWN_E_MISSING_SESSION_ID"},
    {-25, "LOCKDOWN_E_INVALID_SESSION_ID"},
    {-26, "LOCKDOWN_E_MISSING_SERVICE"},
    {-27, "LOCKDOWN_E_INVALID_SERVICE"},
    {-28, "LOCKDOWN_E_SERVICE_LIMIT"},
    {-29, "LOCKDOWN_E_MISSING_PAIR_RECORD"},
    {-30, "LOCKDOWN_E_SAVE_PAIR_RECORD_FAILED"},
    {-31, "LOCKDOWN_E_INVALID_PAIR_RECORD"},
    {-32, "LOCKDOWN_E_INVALID_ACTIVATION_RECORD"},
    {-33, "LOCKDOWN_E_MISSING_ACTIVATION_RECORD"},
    {-34, "LOCKDOWN_E_SERVICE_PROHIBITED"},
    {-35, "LOCKDOWN_E_ESCROW_LOCKED"},
    {-36, "LOCKDOWN_E_PAIRING_PROHIBITED_OVER_THIS_CONNECTION"},
    {-37, "LOCKDOWN_E_FMIP_PROTECTED"},
    {-38, "LOCKDOWN_E_MC_PROTECTED"},
    {-39, "LOCKDOWN_E_MC_CHALLENGE_REQUIRED"},
    {-256, "LOCKDOWN_E_UNKNOWN_ERROR"},
};

// AFC codes count upwards, unlike the other two families, and skip from 23 to 30. A code in
// between, such as 25, comes out as "AFC_E_25".
constexpr CodeName AFC_NAMES[] = {
    {0, "AFC_E_SUCCESS"},
    {1, "AFC_E_UNKNOWN_ERROR"},
    {2, "AFC_E_OP_HEADER_INVALID"},
    {3, "AFC_E_NO_RESOURCES"},
    {4, "AFC_E_READ_ERROR"},
    {5, "AFC_E_WRITE_ERROR"},
    {6, "AFC_E_UNKNOWN_PACKET_TYPE"},
    {7, "AFC_E_INVALID_ARG"},
    {8, "AFC_E_OBJECT_NOT_FOUND"},
    {9, "AFC_E_OBJECT_IS_DIR"},
    {10, "AFC_E_PERM_DENIED"},
    {11, "AFC_E_SERVICE_NOT_CONNECTED"},
    {12, "AFC_E_OP_TIMEOUT"},
    {13, "AFC_E_TOO_MUCH_DATA"},
    {14, "AFC_E_END_OF_DATA"},
    {15, "AFC_E_OP_NOT_SUPPORTED"},
    {16, "AFC_E_OBJECT_EXISTS"},
    {17, "AFC_E_OBJECT_BUSY"},
    {18, "AFC_E_NO_SPACE_LEFT"},
    {19, "AFC_E_OP_WOULD_BLOCK"},
    {20, "AFC_E_IO_ERROR"},
    {21, "AFC_E_OP_INTERRUPTED"},
    {22, "AFC_E_OP_IN_PROGRESS"},
    {23, "AFC_E_INTERNAL_ERROR"},
    {30, "AFC_E_MUX_ERROR"},
    {31, "AFC_E_NO_MEM"},
    {32, "AFC_E_NOT_ENOUGH_DATA"},
    {33, "AFC_E_DIR_NOT_EMPTY"},
};

// There is no entry for -5, which therefore comes out as "IDEVICE_E_-5".
constexpr CodeName IDEVICE_NAMES[] = {
    {0, "IDEVICE_E_SUCCESS"},
    {-1, "IDEVICE_E_INVALID_ARG"},
    {-2, "IDEVICE_E_UNKNOWN_ERROR"},
    {-3, "IDEVICE_E_NO_DEVICE"},
    {-4, "IDEVICE_E_NOT_ENOUGH_DATA"},
    {-6, "IDEVICE_E_SSL_ERROR"},
    {-7, "IDEVICE_E_TIMEOUT"},
};

// The array is taken by reference so that its length N is deduced and a table can grow without a
// count to update. The first match wins. For the lockdown table, -17 gives
// "LOCKDOWN_E_PASSWORD_PROTECTED", while -40 matches nothing and gives "LOCKDOWN_E_-40".
template <std::size_t N>
std::string find_name(const CodeName (&names)[N], int code, const char* family) {
  for (const auto& n : names)
    if (n.code == code) return n.name;
  return std::string(family) + "_E_" + std::to_string(code);
}

}  // namespace

// The same number means different things in each family: -4 is a failed pairing here but too
// little data in idevice_error_name. Callers must pick the function that matches the call which
// failed.
std::string lockdown_error_name(int code) { return find_name(LOCKDOWN_NAMES, code, "LOCKDOWN"); }
std::string afc_error_name(int code) { return find_name(AFC_NAMES, code, "AFC"); }
std::string idevice_error_name(int code) { return find_name(IDEVICE_NAMES, code, "IDEVICE"); }

}  // namespace ae
