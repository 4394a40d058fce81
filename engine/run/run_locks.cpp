/*
 * Takes one lock per folder and stores it in a list, so that each lock lasts as long as the
 * RunLocks object; a folder held elsewhere ends the run with RunAborted.
 */
#include "engine/run/run_locks.h"

#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"

namespace ae {

void RunLocks::lock(const std::filesystem::path& folder) {
  // The folder is made first so that there is something to lock; it stays behind even when the
  // lock is then refused.
  platform::create_directories(folder);
  std::optional<platform::FolderLock> lock;
  switch (platform::FolderLock::try_lock(folder, lock)) {
    case platform::FolderLock::Outcome::locked:
      held_.push_back(std::move(*lock));
      return;
    case platform::FolderLock::Outcome::unsupported:
      return;  // a file system without locks: the run goes on as it did before locks existed
    case platform::FolderLock::Outcome::held_elsewhere:
      break;
  }
  const std::string path = platform::utf8(folder);
  throw RunAborted(t("❌ 別のバックアップが実行中です（同じフォルダを使っています: " + path +
                         "）。\n   それが終わってから、もう一度実行してください。",
                     "❌ Another backup is already running (it uses the same folder: " + path +
                         ").\n   Wait until it ends, then run again."));
}

}  // namespace ae
