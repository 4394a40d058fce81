#pragma once
// Texts in code-point order, found by binary search: a view each, where a hashed set of a large
// library's paths takes three times the memory. The texts viewed must outlive it.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace ae {

class SortedViews {
 public:
  SortedViews() = default;
  // In any order; sorted here.
  explicit SortedViews(std::vector<std::string_view> items) : items_(std::move(items)) { std::ranges::sort(items_); }

  void reserve(std::size_t n) { items_.reserve(n); }
  // `item` comes after every item added before it.
  void push_back(std::string_view item) { items_.push_back(item); }
  bool contains(std::string_view item) const { return std::ranges::binary_search(items_, item); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::string_view> items_;
};

}  // namespace ae
