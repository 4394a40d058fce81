#include "engine/backup/placed_set.h"

#include <xxhash.h>

namespace ae {
namespace {

std::uint64_t hash_of(std::string_view key) { return XXH3_64bits(key.data(), key.size()); }

}  // namespace

PlacedSet::PlacedSet(std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) insert(key);
}

void PlacedSet::insert(std::string_view key) { hashes_.insert(hash_of(key)); }

bool PlacedSet::contains(std::string_view key) const { return hashes_.contains(hash_of(key)); }

}  // namespace ae
