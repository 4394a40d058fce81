#pragma once
// Which edit each cached render shows. The phone keeps an item's render under the same path
// however often it is edited, and a new edit may have the same size as the old one: the item's
// adjustment time, recorded in the cache (EDIT_TIMES) for every render fetched, tells a new edit.
// A render whose edit changed leaves its cached name for REPLACED_EDITS, where it stays until
// phase 4 has moved the names that show it aside (see Placement), so that it is fetched again.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/download/remote_file.h"
#include "engine/library/album_index.h"

namespace ae {

class EditTimes {
 public:
  // Loads the record of `cache`; none, or one that does not read, is an empty record.
  explicit EditTimes(std::filesystem::path cache);

  // Moves each cached render of `items` (edited AssetPaths) whose adjustment time is not the one
  // recorded for it (a new edit; a time that went backwards too; a render cached without a record)
  // into the replaced-edits folder, over an older one there.
  void set_aside_changed(const AlbumIndex& index, const std::vector<std::string_view>& items);

  // Records the adjustment time of every render of `items` that `listed` names and the cache now
  // holds, and forgets the renders that are no longer cached; writes the record in one atomic step
  // when it changed.
  void record(const AlbumIndex& index, const std::vector<std::string_view>& items, const std::vector<RemoteFile>& listed);

 private:
  std::filesystem::path cache_;
  std::map<std::string, std::optional<double>> times_;  // render AssetPath → adjustment time
};

// Where a render that a new edit replaced waits for phase 4, in the cache.
std::filesystem::path replaced_edit(const std::filesystem::path& cache, std::string_view render);

// Drops the replaced renders once phase 4 has placed every item: their bytes live on under the
// names that showed them (moved aside, or into the removed folder by the prune). Failures are
// ignored; the next run tries again.
void drop_replaced_edits(const std::filesystem::path& cache);

}  // namespace ae
