#pragma once
// The comparison keys (_pkey) of every file that phase 4 placed or found in place during one run.
// The prune takes a file in a managed folder whose key is missing here as no longer wanted.
//
// A run places some three names per item, so the set keeps a 64-bit hash of each key rather than
// the key itself, in one open-addressed table (some 12 bytes a name, where a set of nodes takes
// 40). Two keys that share a hash make the prune leave a file in place that it would have moved:
// never a loss, and with 64 bits about one chance in 10^13 for a million names.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace ae {

class PlacedSet {
 public:
  PlacedSet() = default;
  PlacedSet(std::initializer_list<std::string_view> keys);

  void insert(std::string_view key);
  bool contains(std::string_view key) const;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool operator==(const PlacedSet& other) const;

 private:
  // Where `hash` stands, or the free slot where it would go.
  std::size_t slot_of(std::uint64_t hash) const;
  void grow();

  // Each hash in the first free slot from hash modulo the table's size on, a free slot holding 0
  // (a hash of 0 is kept as 1). At most seven in ten slots are taken.
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

}  // namespace ae
