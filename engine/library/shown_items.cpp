#include "engine/library/shown_items.h"

#include <cstdio>
#include <map>
#include <unordered_set>
#include <utility>

#include "engine/library/capture_time.h"

namespace ae {
namespace {

std::optional<double> capture_time(const AlbumIndex& index, std::string_view item) {
  const auto it = index.dates.find(item);
  return it == index.dates.end() ? std::nullopt : std::optional(it->second);
}

std::optional<double> earliest(const AlbumIndex& index, const std::vector<BurstFrame>& frames) {
  std::optional<double> first;
  for (const BurstFrame& f : frames)
    if (const auto ts = capture_time(index, f.path); ts && (!first || *ts < *first)) first = ts;
  return first;
}

// "Burst 20240517_101500", or with the burst's identity when its time is unknown.
std::string burst_name(const std::optional<double>& time, const std::string& uuid) {
  const auto when = time ? _gmtime_or_none(*time) : std::nullopt;
  if (!when) return "Burst " + uuid.substr(0, 8);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", when->year, when->month, when->day, when->hour,
                when->minute, when->second);
  return std::string("Burst ") + stamp;
}

std::vector<BurstGroup> burst_groups(const AlbumIndex& index) {
  std::vector<BurstGroup> groups;
  std::map<std::string, int> taken;  // names given so far, with how many bursts took each
  for (const auto& [uuid, frames] : index.bursts) {
    BurstGroup group;
    for (const BurstFrame& f : frames)
      if (!f.shown) (index.hidden.contains(f.path) ? group.hidden_frames : group.frames).push_back(f.path);
    if (group.frames.empty() && group.hidden_frames.empty()) continue;
    group.time = earliest(index, frames);
    group.name = burst_name(group.time, uuid);
    // Two bursts of the same second keep apart; the bursts come in the order of their identities.
    if (const int before = taken[group.name]++; before > 0) group.name += " (" + std::to_string(before + 1) + ")";
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

ShownItems shown_items(const AlbumIndex& index) {
  ShownItems shown;
  std::unordered_set<std::string_view> set_aside;
  for (const auto& [uuid, frames] : index.bursts)
    for (const BurstFrame& f : frames)
      if (!f.shown) set_aside.insert(f.path);
  // Copies in the shared albums are no part of the library: they have folders of their own.
  const std::unordered_set<std::string_view> shared = shared_album_items(index);
  std::unordered_set<std::string_view> in_album;
  for (const auto& [path, members] : index.albums) in_album.insert(members.begin(), members.end());

  shown.library.reserve(index.all_files.size());
  for (const std::string& item : index.all_files) {  // a sorted set: code-point order
    if (index.hidden.contains(item)) {
      shown.hidden.push_back(item);
      continue;
    }
    if (index.favorites.contains(item) && !shared.contains(item)) shown.favorites.push_back(item);
    if (set_aside.contains(item) || shared.contains(item)) continue;
    shown.library.push_back(item);
    if (!in_album.contains(item)) shown.unsorted.push_back(item);
  }
  shown.bursts = burst_groups(index);
  return shown;
}

}  // namespace ae
