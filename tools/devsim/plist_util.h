#pragma once
// A thin owning wrapper over libplist nodes and the few accessors the services need.
#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

struct PlistFree {
  void operator()(void* node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// Parses XML or binary plist bytes; empty on garbage.
Plist parse_plist(std::string_view bytes);
std::string to_xml(plist_t node);
std::string to_binary(plist_t node);

std::string string_of(plist_t dict, const char* key);  // "" when missing or not a string
std::optional<uint64_t> uint_of(plist_t dict, const char* key);
std::string data_of(plist_t dict, const char* key);  // "" when missing or not data

Plist new_dict();
void set_string(plist_t dict, const char* key, const std::string& value);
void set_uint(plist_t dict, const char* key, uint64_t value);
void set_bool(plist_t dict, const char* key, bool value);
void set_data(plist_t dict, const char* key, const std::string& bytes);

}  // namespace devsim
