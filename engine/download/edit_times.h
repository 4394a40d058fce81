#pragma once
// Which edit each cached render shows. The phone keeps an item's render under the same path
// however often it is edited, and a new edit may have the same size as the old one: the item's
// adjustment time, recorded in the cache (EDIT_TIMES) for every render fetched, tells a new edit.
// A render whose edit changed takes a replaced name beside it in the cache ("FullSizeRender.heic"
// becomes "FullSizeRender.heic.replaced", then ".replaced2" …), so that it is fetched again while
// its bytes stay in the cache, and phase 4 can tell the names that show the old edit (see
// Placement).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/download/remote_file.h"
#include "engine/library/album_index.h"
#include "engine/platform/links.h"

namespace ae {

class EditTimes {
 public:
  // Loads the record of `cache`; none, or one that does not read, is an empty record.
  explicit EditTimes(std::filesystem::path cache);

  // The cached renders of `items` (edited AssetPaths) whose adjustment time is not the one
  // recorded for it: a new edit, a time that went backwards too (another edit than the cached
  // one), a render cached without a record. Their AssetPaths, nothing changed.
  std::vector<std::string> changed(const AlbumIndex& index, const std::vector<std::string_view>& items) const;

  // The cached renders of `item` with their sizes, when there is one and each shows the edit that
  // the library names now (the adjustment time recorded for it is the item's): what a fast rescan
  // need not ask the phone about, since a new edit moves the time on and a revert clears the flag.
  // None otherwise.
  std::vector<RemoteFile> current_renders(const AlbumIndex& index, std::string_view item, CacheGuard& guard) const;

  // Moves each of the changed renders to its first free replaced name.
  void set_aside_changed(const AlbumIndex& index, const std::vector<std::string_view>& items);

  // Records the adjustment time of every render of `items` that `listed` names and the cache now
  // holds, and forgets the renders that are no longer cached; writes the record in one atomic step
  // when it changed.
  void record(const AlbumIndex& index, const std::vector<std::string_view>& items, const std::vector<RemoteFile>& listed);

 private:
  std::filesystem::path cache_;
  std::map<std::string, std::optional<double>> times_;  // render AssetPath → adjustment time
};

// The identities of the cached renders that new edits of `render` replaced.
std::vector<platform::FileId> replaced_edits(const std::filesystem::path& cached_render);

}  // namespace ae
