/*
 * Appends entries in any order and sorts them lazily: a lookup, size or iteration first runs
 * settle(), which orders the new tail, merges it into the sorted part and drops superseded
 * duplicates. Slots hold offsets into the shared path buffer, not pointers, so they stay valid
 * when the buffer grows.
 */
#include "engine/download/record_entries.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ae {

RecordEntries::RecordEntries(std::initializer_list<std::pair<std::string_view, FileDigest>> entries) {
  for (const auto& [asset, digest] : entries) insert_or_assign(asset, digest);
}

void RecordEntries::insert_or_assign(std::string_view asset, const FileDigest& digest) {
  // Offset and length are stored in 32 bits, and this bound on their sum keeps both casts below
  // lossless.
  if (paths_.size() + asset.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("integrity record: too many AssetPaths");
  // The slot comes before the append because the buffer's present size is the new path's offset:
  // with 10 bytes held, a 4-byte path gets at 10, length 4.
  slots_.push_back({static_cast<std::uint32_t>(paths_.size()), static_cast<std::uint32_t>(asset.size()), digest});
  paths_ += asset;
}

void RecordEntries::settle() const {
  if (settled_ == slots_.size()) return;
  const auto by_asset = [this](const Slot& a, const Slot& b) { return asset_of(a) < asset_of(b); };
  const auto added = slots_.begin() + static_cast<std::ptrdiff_t>(settled_);
  // Stable sorts and merges keep equal AssetPaths in the order they were added.
  if (!std::is_sorted(added, slots_.end(), by_asset)) std::stable_sort(added, slots_.end(), by_asset);
  // Entries that arrive in order need no merge: b, d followed by e is already sorted. The first
  // test keeps added - 1 from reaching before the start.
  if (added != slots_.begin() && by_asset(*added, *(added - 1)))
    std::inplace_merge(slots_.begin(), added, slots_.end(), by_asset);
  // Of each run of equal AssetPaths, the last added.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // With a (old), a (new), b, index 0 is skipped, the new a moves to slot 0 and b to slot 1.
    // kept never passes i, so no unread slot is overwritten.
    if (i + 1 < slots_.size() && asset_of(slots_[i]) == asset_of(slots_[i + 1])) continue;
    slots_[kept++] = slots_[i];
  }
  slots_.resize(kept);
  settled_ = kept;
}

std::size_t RecordEntries::find(std::string_view asset) const {
  settle();
  const auto it = std::ranges::lower_bound(slots_, asset, {}, [this](const Slot& s) { return asset_of(s); });
  return it != slots_.end() && asset_of(*it) == asset ? static_cast<std::size_t>(it - slots_.begin()) : npos;
}

const FileDigest& RecordEntries::at(std::string_view asset) const {
  const std::size_t i = find(asset);
  if (i == npos) throw std::out_of_range("integrity record: no entry for " + std::string(asset));
  return slots_[i].digest;
}

std::size_t RecordEntries::size() const {
  settle();
  return slots_.size();
}

RecordEntry RecordEntries::operator[](std::size_t i) const {
  settle();
  return {asset_of(slots_[i]), slots_[i].digest};
}

RecordEntries::const_iterator RecordEntries::begin() const {
  settle();
  return {this, 0};
}

bool RecordEntries::operator==(const RecordEntries& other) const {
  // size() settles both sides, so the order in which entries were added does not affect equality.
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const RecordEntry a = (*this)[i], b = other[i];
    if (a.asset != b.asset || !(a.digest == b.digest)) return false;
  }
  return true;
}

}  // namespace ae
