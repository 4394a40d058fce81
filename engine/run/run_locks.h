#pragma once
// The locks one run holds on the folders it writes (the application data directory with its
// database copy, and the output folder with its partial files and state file), so that two runs at
// once (two command lines, or the window and a command line) never write the same files.
#include <filesystem>
#include <vector>

#include "engine/platform/folder_lock.h"

namespace ae {

class RunLocks {
 public:
  // Creates the folder when missing and locks it for the rest of the run. RunAborted, telling the
  // user that another run is going on, when another process holds it.
  void lock(const std::filesystem::path& folder);

 private:
  std::vector<platform::FolderLock> held_;
};

}  // namespace ae
