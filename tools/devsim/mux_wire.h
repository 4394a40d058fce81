#pragma once
// usbmux framing: a 16-byte little-endian header (length incl. header, version 1, message 8 =
// plist, tag) followed by an XML plist, and the dictionaries that describe a phone.
#include <cstdint>
#include <string>

#include "tools/devsim/plist_util.h"
#include "tools/devsim/sim.h"

namespace devsim {

constexpr uint32_t MUX_VERSION_PLIST = 1;
constexpr uint32_t MUX_MESSAGE_PLIST = 8;
constexpr uint32_t MUX_HEADER_SIZE = 16;

enum MuxResult : uint64_t { MUX_OK = 0, MUX_BADCOMMAND = 1, MUX_BADDEV = 2, MUX_CONNREFUSED = 3 };

struct MuxRequest {
  uint32_t tag = 0;
  uint32_t version = 0;
  Plist body;
};

// One whole request; false when the client is gone or sent something unreadable.
bool read_mux_request(int fd, MuxRequest& request);
std::string mux_packet(uint32_t tag, plist_t body);
std::string mux_result(uint32_t tag, uint64_t number);

// The Properties dictionary of an attached phone.
Plist device_properties(const Phone& phone);
// The unsolicited messages of a Listen subscription.
Plist attached_event(const Phone& phone);
Plist detached_event(uint32_t device_id);
Plist paired_event(uint32_t device_id);

}  // namespace devsim
