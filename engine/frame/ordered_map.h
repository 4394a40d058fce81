#pragma once
// A map that keeps the order in which its keys were first inserted, with hashed lookup.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ae {

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;

  // The value under the key, inserted default-constructed at the end when missing.
  V& operator[](const K& key) {
    auto [it, inserted] = index_.try_emplace(key, items_.size());
    if (inserted) items_.emplace_back(key, V{});
    return items_[it->second].second;
  }
  const V* find(const K& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<value_type> items_;
  std::unordered_map<K, std::size_t, Hash> index_;
};

}  // namespace ae
