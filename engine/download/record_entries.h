#pragma once
// The entries of an integrity record: AssetPath → size and hash, in code-point order of the
// AssetPaths. A large library's record holds a few hundred thousand of them, so they are kept
// compactly: every AssetPath in one buffer, and per entry its place there and its digest (some 60
// bytes an entry, where a node map takes about 150). Entries added out of order are sorted into
// place when the entries are next read, once however many were added; reading them between every
// two additions would sort each time. Not for use from two threads at once, reads included.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/download/content_hash.h"

namespace ae {

struct RecordEntry {
  std::string_view asset;  // valid until the entries change
  FileDigest digest;
};

class RecordEntries {
 public:
  class const_iterator {
   public:
    using value_type = RecordEntry;
    using reference = RecordEntry;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    RecordEntry operator*() const { return (*entries_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    friend class RecordEntries;
    const_iterator(const RecordEntries* entries, std::size_t i) : entries_(entries), i_(i) {}
    const RecordEntries* entries_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = RecordEntry;

  RecordEntries() = default;
  RecordEntries(std::initializer_list<std::pair<std::string_view, FileDigest>> entries);

  // Adds the entry, or gives an AssetPath already there the new digest.
  void insert_or_assign(std::string_view asset, const FileDigest& digest);
  bool contains(std::string_view asset) const { return find(asset) != npos; }
  // Raises std::out_of_range for an AssetPath without an entry.
  const FileDigest& at(std::string_view asset) const;
  std::size_t size() const;
  bool empty() const { return slots_.empty(); }
  // The entry at `i` in code-point order, for i below size().
  RecordEntry operator[](std::size_t i) const;
  const_iterator begin() const;
  const_iterator end() const { return {this, size()}; }
  bool operator==(const RecordEntries& other) const;

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  struct Slot {
    std::uint32_t at = 0, length = 0;  // the AssetPath in paths_
    FileDigest digest;
  };
  std::string_view asset_of(const Slot& slot) const { return std::string_view(paths_).substr(slot.at, slot.length); }
  std::size_t find(std::string_view asset) const;
  // Sorts what was added since the last read into place; of equal AssetPaths the last added stays.
  void settle() const;

  mutable std::vector<Slot> slots_;
  mutable std::size_t settled_ = 0;  // slots_ before this are sorted, each AssetPath once
  std::string paths_;
};

}  // namespace ae
