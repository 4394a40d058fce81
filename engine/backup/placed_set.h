#pragma once
// The comparison keys (_pkey) of every file that phase 4 placed or found in place during one run.
// The prune takes a file in a managed folder whose key is missing here as no longer wanted.
//
// A run places some three names per item, so the set keeps a 64-bit hash of each key rather than
// the key itself (a tenth of the memory). Two keys that share a hash make the prune leave a file
// in place that it would have moved: never a loss, and with 64 bits about one chance in 10^13 for
// a million names.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

namespace ae {

class PlacedSet {
 public:
  PlacedSet() = default;
  PlacedSet(std::initializer_list<std::string_view> keys);

  void insert(std::string_view key);
  bool contains(std::string_view key) const;
  std::size_t size() const { return hashes_.size(); }
  bool empty() const { return hashes_.empty(); }
  bool operator==(const PlacedSet&) const = default;

 private:
  std::unordered_set<std::uint64_t> hashes_;
};

}  // namespace ae
