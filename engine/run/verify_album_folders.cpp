/*
 * Takes the albums recorded in the state file and looks on disk whether their folders still stand.
 * Only the folders are tested, not the names inside them.
 */
#include "engine/run/verify_album_folders.h"

#include "engine/backup/recorded_paths.h"
#include "engine/backup/state_file.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

std::size_t verify_album_folders(const fs::path& out, Findings& findings) {
  const StateRecord record = load_state(out);
  std::size_t checked = 0;
  for (const RecordedAlbum& recorded : recorded_albums(out, record)) {
    const auto& folder = recorded.folder;
    if (!folder) {
      log_suspicious_record(recorded.text);
      continue;
    }
    // Counted before the test, so the number returned includes folders that turn out to be gone.
    ++checked;
    std::error_code ec;
    // The status is that of the name itself, so a link put in the folder's place is a finding too,
    // even when it leads to a folder.
    if (!fs::is_directory(platform::symlink_status(*folder, ec)))
      findings.push_back({FindingKind::missing, platform::utf8(folder->lexically_relative(out)),
                          t("アルバムのフォルダがありません", "the album folder is gone")});
  }
  log(t("   記録にあるアルバムのフォルダ: " + std::to_string(checked) + " 個",
        "   Album folders in the record: " + std::to_string(checked)));
  return checked;
}

}  // namespace ae
