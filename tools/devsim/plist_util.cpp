/*
 * Wraps the libplist C calls so that callers deal in owning handles and C++ strings. The readers
 * check an item's type first and give an empty result for a null dictionary, a missing key or
 * another type, so request fields can be read without checks beforehand. The setters create a node
 * and hand it to the dictionary, which frees it along with itself.
 */
#include "tools/devsim/plist_util.h"

#include <cstdlib>

namespace devsim {

Plist parse_plist(std::string_view bytes) {
  plist_t node = nullptr;
  // Empty input skips the parser and leaves the node null, the same result as for unreadable
  // bytes.
  if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
  return Plist(node);
}

std::string to_xml(plist_t node) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(node, &xml, &length);
  std::string out(xml ? xml : "", length);
  // libplist allocated this buffer, so it goes back through the library's own function once the
  // text is copied.
  plist_to_xml_free(xml);
  return out;
}

std::string to_binary(plist_t node) {
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &bin, &length);
  std::string out(bin ? bin : "", length);
  plist_to_bin_free(bin);
  return out;
}

std::string data_of(plist_t dict, const char* key) {
  plist_t item = dict ? plist_dict_get_item(dict, key) : nullptr;
  if (!item || plist_get_node_type(item) != PLIST_DATA) return {};
  char* value = nullptr;
  uint64_t length = 0;
  plist_get_data_val(item, &value, &length);
  // Built with an explicit length because data may contain zero bytes, at which a plain C string
  // would end.
  std::string out(value ? value : "", value ? length : 0);
  std::free(value);
  return out;
}

std::string string_of(plist_t dict, const char* key) {
  plist_t item = dict ? plist_dict_get_item(dict, key) : nullptr;
  if (!item || plist_get_node_type(item) != PLIST_STRING) return {};
  char* value = nullptr;
  plist_get_string_val(item, &value);
  std::string out(value ? value : "");
  std::free(value);
  return out;
}

std::optional<uint64_t> uint_of(plist_t dict, const char* key) {
  plist_t item = dict ? plist_dict_get_item(dict, key) : nullptr;
  // Unlike the string readers, this keeps a missing number apart from a stored 0.
  if (!item || plist_get_node_type(item) != PLIST_UINT) return std::nullopt;
  uint64_t value = 0;
  plist_get_uint_val(item, &value);
  return value;
}

Plist new_dict() { return Plist(plist_new_dict()); }
void set_string(plist_t dict, const char* key, const std::string& value) {
  // c_str ends at the first zero byte, so binary content belongs in set_data.
  plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
}
void set_uint(plist_t dict, const char* key, uint64_t value) { plist_dict_set_item(dict, key, plist_new_uint(value)); }
void set_bool(plist_t dict, const char* key, bool value) {
  plist_dict_set_item(dict, key, plist_new_bool(value ? 1 : 0));
}

void set_data(plist_t dict, const char* key, const std::string& bytes) {
  plist_dict_set_item(dict, key, plist_new_data(bytes.data(), bytes.size()));
}

}  // namespace devsim
