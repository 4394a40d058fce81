#include "engine/run/name_folders_ahead.h"

#include "engine/platform/folder_walk.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

struct Stopped {};

}  // namespace

NameFoldersAhead::NameFoldersAhead(const BackupFolders& folders, const SpecialNames& names)
    : lister_([this, folders, removed = folders.out / platform::from_utf8(names.removed)] { list_all(folders, removed); }) {}

NameFoldersAhead::~NameFoldersAhead() {
  stop_ = true;
  lister_.join();
}

void NameFoldersAhead::list_all(const BackupFolders& folders, const fs::path& removed) {
  try {
    for (const platform::FolderEntry& top : platform::list_folder(folders.out)) {
      const fs::path folder = folders.out / top.name;
      if (top.kind != platform::EntryKind::folder || folder == folders.cache || folder == removed) continue;
      try {
        platform::walk_folder(folder, [this](const fs::path&, platform::EntryKind) {
          if (stop_) throw Stopped{};
        });
      } catch (const fs::filesystem_error&) {
        // a folder that cannot be listed: the others still are
      }
    }
  } catch (...) {
    // stopped, or the root cannot be listed: only the head start is lost
  }
}

}  // namespace ae
