/*
 * Asks the platform layer whether a name is in use and which entries a folder holds, each returned
 * joined to the folder's path.
 */
#include "engine/backup/names_on_disk.h"

#include <system_error>

#include "engine/platform/folder_walk.h"
#include "engine/platform/links.h"

namespace ae {
namespace fs = std::filesystem;

bool name_taken(const fs::path& p) {
  std::error_code ec;
  return platform::name_status(p, ec).has_value() || ec;
}

std::vector<fs::path> folder_entries(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const platform::FolderEntry& entry : platform::list_folder(dir)) out.push_back(dir / entry.name);
  return out;
}

}  // namespace ae
