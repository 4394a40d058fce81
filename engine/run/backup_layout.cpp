/*
 * Joins paths from the output root and the special names given at construction, without creating
 * any folder. unsorted and media add a date folder, and burst builds on unsorted.
 */
#include "engine/run/backup_layout.h"

#include <algorithm>
#include <utility>

#include "engine/platform/paths.h"
#include "engine/run/media_selection.h"

namespace ae {
namespace fs = std::filesystem;

BackupLayout::BackupLayout(fs::path out, SpecialNames names) : out_(std::move(out)), names_(std::move(names)) {}

fs::path BackupLayout::unsorted_root() const { return out_ / platform::from_utf8(names_.unsorted); }

fs::path BackupLayout::media_root() const { return out_ / platform::from_utf8(names_.media); }

fs::path BackupLayout::unsorted(std::optional<double> capture_time) const {
  return unsorted_root() / date_folder(capture_time, names_.nodate);
}

fs::path BackupLayout::burst(const BurstGroup& burst) const {
  // The burst's own name goes through safe before it becomes a folder name, while the special
  // names are joined as they stand.
  return unsorted(burst.time) / platform::from_utf8(safe(burst.name));
}

std::optional<fs::path> BackupLayout::media(std::string_view type, std::optional<double> capture_time) const {
  // The projection searches by the type key, the pair's first member; the folder is named after
  // the second.
  const auto shown = std::ranges::find(names_.types, type, &std::pair<std::string, std::string>::first);
  if (shown == names_.types.end()) return std::nullopt;
  return media_root() / platform::from_utf8(safe(shown->second)) / date_folder(capture_time, names_.nodate);
}

fs::path BackupLayout::favorites() const { return out_ / platform::from_utf8(names_.favorites); }

fs::path BackupLayout::hidden() const { return out_ / platform::from_utf8(names_.hidden); }

}  // namespace ae
