#pragma once
// The device card's statistics, from the counts the engine reports in its "counts" events.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ae::gui {

struct DevCounts {
  std::optional<long long> items;
  std::optional<long long> albums;
  std::optional<long long> bytes;
};

// Takes over the members of a "counts" message that are non-negative integers; anything else,
// and a message that is no JSON object, leaves the counts as they were.
void merge_counts(DevCounts& counts, std::string_view message);

// (label, value) pairs: items, albums and gigabytes, each only when known and not 0.
std::vector<std::pair<std::string, std::string>> device_stats(const DevCounts& counts, std::string_view lang);

}  // namespace ae::gui
