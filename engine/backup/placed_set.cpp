/*
 * Stores keys as 64-bit hashes in a linearly probed table that only grows. Insertion, lookup and
 * comparison all go through slot_of, whose loop needs a non-empty table with a free slot; insert
 * ensures this by growing first, and the readers test for an empty table.
 */
#include "engine/backup/placed_set.h"

#include <xxhash.h>

#include <algorithm>
#include <utility>

namespace ae {
namespace {

constexpr std::uint64_t FREE = 0;

std::uint64_t hash_of(std::string_view key) {
  const std::uint64_t hash = XXH3_64bits(key.data(), key.size());
  return hash == FREE ? 1 : hash;
}

}  // namespace

PlacedSet::PlacedSet(std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) insert(key);
}

std::size_t PlacedSet::slot_of(std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;  // the size is a power of two
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  while (slots_[i] != FREE && slots_[i] != hash) i = (i + 1) & mask;
  return i;
}

void PlacedSet::grow() {
  // Sizes run 16, 32, 64 and so on, which keeps the mask valid. Hashes are placed afresh because a
  // new mask changes their slots.
  std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(std::max<std::size_t>(16, 2 * slots_.size()), FREE));
  for (const std::uint64_t hash : old)
    if (hash != FREE) slots_[slot_of(hash)] = hash;
}

void PlacedSet::insert(std::string_view key) {
  // With 16 slots, eleven hashes fit (110 <= 112) and the twelfth insert grows (120 > 112). This
  // must precede taking `slot`, since growing replaces the vector.
  if (10 * (size_ + 1) > 7 * slots_.size()) grow();
  const std::uint64_t hash = hash_of(key);
  std::uint64_t& slot = slots_[slot_of(hash)];
  if (slot == hash) return;
  slot = hash;
  ++size_;
}

bool PlacedSet::contains(std::string_view key) const {
  if (slots_.empty()) return false;
  const std::uint64_t hash = hash_of(key);
  return slots_[slot_of(hash)] == hash;
}

bool PlacedSet::operator==(const PlacedSet& other) const {
  // With equal counts, finding each hash of one table in the other proves equality, whatever the
  // table sizes.
  if (size_ != other.size_) return false;
  for (const std::uint64_t hash : slots_)
    if (hash != FREE && (other.slots_.empty() || other.slots_[other.slot_of(hash)] != hash)) return false;
  return true;
}

}  // namespace ae
