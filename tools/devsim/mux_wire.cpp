/*
 * Turns bytes on a mux socket into requests and dictionaries into packets. read_mux_request takes
 * exactly one header and body, so the stream stands at the next header afterwards. Replies and
 * events are built as plist dictionaries and framed by mux_packet, which repeats the request's tag
 * so the client can match the answer. The functions that describe a phone read its fields without
 * locking.
 */
#include "tools/devsim/mux_wire.h"

#include <cstring>

#include "tools/devsim/socket_io.h"

namespace devsim {
namespace {
constexpr uint32_t MAX_REQUEST = 1 << 20;
}

bool read_mux_request(int fd, MuxRequest& request) {
  uint32_t header[4];
  if (!recv_exact(fd, header, sizeof header)) return false;
  const uint32_t length = header[0];
  // Checked before the subtraction and the allocation: a length of 10 would wrap around to a huge
  // unsigned size. A length of 16 is valid and gives an empty body.
  if (length < MUX_HEADER_SIZE || length > MAX_REQUEST) return false;
  std::string body(length - MUX_HEADER_SIZE, '\0');
  if (!recv_exact(fd, body.data(), body.size())) return false;
  request.version = header[1];
  request.tag = header[3];
  // Another message type or an unparsable body still counts as a request read. The body is then
  // null, which serve_mux_client answers with MUX_BADCOMMAND.
  request.body = header[2] == MUX_MESSAGE_PLIST ? parse_plist(body) : Plist();
  return true;
}

std::string mux_packet(uint32_t tag, plist_t body) {
  const std::string xml = to_xml(body);
  // The length field counts the header too, so 100 bytes of XML are announced as 116.
  const uint32_t header[4] = {static_cast<uint32_t>(MUX_HEADER_SIZE + xml.size()), MUX_VERSION_PLIST,
                              MUX_MESSAGE_PLIST, tag};
  std::string out(reinterpret_cast<const char*>(header), sizeof header);
  return out + xml;
}

std::string mux_result(uint32_t tag, uint64_t number) {
  Plist dict = new_dict();
  set_string(dict.get(), "MessageType", "Result");
  set_uint(dict.get(), "Number", number);
  return mux_packet(tag, dict.get());
}

Plist device_properties(const Phone& phone) {
  Plist props = new_dict();
  set_string(props.get(), "ConnectionType", "USB");
  set_uint(props.get(), "DeviceID", phone.device_id);
  set_uint(props.get(), "ProductID", 0x12a8);
  // Adding the device id gives each attached phone its own location, for example 0x14100003 for
  // device 3.
  set_uint(props.get(), "LocationID", 0x14100000u + phone.device_id);
  set_uint(props.get(), "ConnectionSpeed", 480000000);
  set_string(props.get(), "SerialNumber", phone.id.udid);
  return props;
}

Plist attached_event(const Phone& phone) {
  Plist event = new_dict();
  set_string(event.get(), "MessageType", "Attached");
  set_uint(event.get(), "DeviceID", phone.device_id);
  plist_dict_set_item(event.get(), "Properties", device_properties(phone).release());
  return event;
}

Plist detached_event(uint32_t device_id) {
  Plist event = new_dict();
  set_string(event.get(), "MessageType", "Detached");
  set_uint(event.get(), "DeviceID", device_id);
  return event;
}

Plist paired_event(uint32_t device_id) {
  Plist event = new_dict();
  set_string(event.get(), "MessageType", "Paired");
  set_uint(event.get(), "DeviceID", device_id);
  return event;
}

}  // namespace devsim
