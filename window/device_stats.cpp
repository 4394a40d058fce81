/*
 * Keeps the device's counts up to date from JSON messages and formats them for display.
 * merge_counts overwrites just the members a message validly carries, so counts build up over
 * several messages, and device_stats turns the result into label and value pairs.
 */
#include "window/device_stats.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/frame/number_text.h"
#include "window/texts.h"

namespace ae::gui {

void merge_counts(DevCounts& counts, std::string_view message) {
  // With exceptions turned off, malformed JSON gives a discarded value, which is no object and so
  // ends the merge below.
  const auto parsed = nlohmann::json::parse(message, nullptr, false);
  if (!parsed.is_object()) return;
  const std::pair<const char*, std::optional<long long>*> members[] = {
      {"items", &counts.items}, {"albums", &counts.albums}, {"bytes", &counts.bytes}};
  for (const auto& [name, slot] : members) {
    const auto it = parsed.find(name);
    if (it == parsed.end() || !it->is_number_integer()) continue;
    if (it->is_number_unsigned()) {
      const auto v = it->get<std::uint64_t>();
      // An unsigned value above the long long maximum would not fit the slot, so it is skipped and
      // the earlier count stays.
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) *slot = static_cast<long long>(v);
    } else if (it->get<long long>() >= 0) {
      *slot = it->get<long long>();
    }
  }
}

std::vector<std::pair<std::string, std::string>> device_stats(const DevCounts& counts, std::string_view lang) {
  std::vector<std::pair<std::string, std::string>> stats;
  if (counts.items.value_or(0) != 0) stats.emplace_back(text_in("dev_items", lang), with_thousands(*counts.items));
  if (counts.albums.value_or(0) != 0) stats.emplace_back(text_in("dev_albums", lang), with_thousands(*counts.albums));
  if (counts.bytes.value_or(0) != 0) {
    // Divides by 2 to the power of 30: 1610612736 bytes give 1.5.
    stats.emplace_back("GB", fixed_text(static_cast<double>(*counts.bytes) / 1073741824.0, "%.1f"));
  }
  return stats;
}

}  // namespace ae::gui
