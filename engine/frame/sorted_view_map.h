#pragma once
// A map from views of texts kept elsewhere (a library's AssetPaths) to values, in one sorted array:
// 24 bytes an entry for a capture time, where a hashed map takes some 56. Entries added out of
// order are sorted into place at the next lookup, once however many were added; of two entries for
// one text the last added counts. Not for use from two threads at once, lookups included.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ae {

template <class V>
class SortedViewMap {
 public:
  using value_type = std::pair<std::string_view, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  SortedViewMap() = default;
  SortedViewMap(std::initializer_list<value_type> items) : items_(items) {}

  void reserve(std::size_t n) { items_.reserve(n); }
  void insert_or_assign(std::string_view key, V value) { items_.emplace_back(key, std::move(value)); }

  const_iterator find(std::string_view key) const {
    settle();
    const auto it = std::ranges::lower_bound(items_, key, {}, &value_type::first);
    return it != items_.end() && it->first == key ? it : items_.end();
  }
  bool contains(std::string_view key) const { return find(key) != items_.end(); }
  // Raises std::out_of_range for a key without an entry.
  const V& at(std::string_view key) const {
    const auto it = find(key);
    if (it == items_.end()) throw std::out_of_range("no entry for " + std::string(key));
    return it->second;
  }
  std::size_t size() const {
    settle();
    return items_.size();
  }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const {
    settle();
    return items_.begin();
  }
  const_iterator end() const {
    settle();
    return items_.end();
  }

 private:
  void settle() const {
    if (settled_ == items_.size()) return;
    // Stable, so that of equal keys the last added stays last.
    std::ranges::stable_sort(items_, {}, &value_type::first);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i + 1 < items_.size() && items_[i].first == items_[i + 1].first) continue;
      if (kept != i) items_[kept] = std::move(items_[i]);
      ++kept;
    }
    items_.resize(kept);
    settled_ = kept;
  }

  mutable std::vector<value_type> items_;
  mutable std::size_t settled_ = 0;  // items_ are sorted, each key once, when this is their number
};

}  // namespace ae
