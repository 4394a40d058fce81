#pragma once
// The folders that a verify's names check looks into, listed on a thread of their own while the
// cache is read: the check, which comes after, then finds their entries in memory. From a cold
// page cache every folder costs it a wait for the disk otherwise: 45 ms for a backup's 300
// folders here, as long as reading 100 MB of its photos takes.
#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/frame/names.h"
#include "engine/run/backup_folders.h"

namespace ae {

class NameFoldersAhead {
 public:
  // Starts listing every folder of the output root but the cache and the removed folder, and
  // everything below them. What cannot be listed is left alone: the check reports it itself.
  NameFoldersAhead(const BackupFolders& folders, const SpecialNames& names);
  // Stops the listing and waits for it.
  ~NameFoldersAhead();
  NameFoldersAhead(const NameFoldersAhead&) = delete;
  NameFoldersAhead& operator=(const NameFoldersAhead&) = delete;

 private:
  void list_all(const BackupFolders& folders, const std::filesystem::path& removed);

  std::atomic<bool> stop_{false};
  std::thread lister_;
};

}  // namespace ae
