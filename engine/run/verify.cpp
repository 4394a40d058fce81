// The verify job: proves a backup folder intact without the phone, and changes nothing in it.
#include <optional>
#include <string>

#include "engine/album_export.h"
#include "engine/backup/state_file.h"
#include "engine/download/integrity_record.h"
#include "engine/frame/names.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"
#include "engine/run/backup_folders.h"
#include "engine/run/last_backup.h"
#include "engine/run/name_folders_ahead.h"
#include "engine/run/run_locks.h"
#include "engine/run/verify_album_folders.h"
#include "engine/run/verify_cache.h"
#include "engine/run/verify_database.h"
#include "engine/run/verify_names.h"
#include "engine/run/verify_report.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

// The cache's record, once the folder is known to hold a backup that has one. RunAborted, with
// nothing written, otherwise.
LoadedRecord require_record(const BackupFolders& folders) {
  const std::string out = platform::utf8(folders.out);
  std::error_code ec;
  if (!fs::is_directory(platform::status(folders.out, ec)))
    throw RunAborted(t("❌ このフォルダにはバックアップがありません: " + out, "❌ There is no backup in this folder: " + out));
  LoadedRecord record = load_record(folders.cache);
  if (record.damage) throw RunAborted(damage_text(*record.damage));
  if (record.exists) return record;
  if (fs::exists(platform::symlink_status(folders.out / platform::from_utf8(STATE_FILE), ec)))
    throw RunAborted(t("❌ このバックアップにはまだ整合性の記録がありません: " + out +
                           "\n   一度バックアップを実行すると、取得済みのファイルがすべて記録されます。その後で検証してください。",
                       "❌ This backup has no integrity record yet: " + out +
                           "\n   Run the backup once: it records every cached file. Then verify again."));
  throw RunAborted(t("❌ このフォルダにはバックアップがありません: " + out, "❌ There is no backup in this folder: " + out));
}

}  // namespace

bool verify_backup(const RunOptions& options) {
  set_language(options.lang);
  if (!options.out) throw RunAborted(t("出力先フォルダを指定してください。", "Please choose a destination folder."));
  const BackupFolders folders = backup_folders(options);
  log(t("== バックアップを検証中: ", "== Verifying the backup: ") + platform::utf8(folders.out) + " ==");
  require_record(folders);
  RunLocks locks;  // a backup running at the same time would be seen half done
  locks.lock(folders.out);
  // Read again under the lock: a backup that ended meanwhile has written it anew. Only the cache
  // check reads it; it goes before the names check reads the library.
  std::optional<LoadedRecord> record = require_record(folders);

  Findings findings;
  log(t("   キャッシュのファイルを読み直しています…", "   Re-reading the cached files…"));
  const std::optional<LastBackup> last = load_last_backup(folders.cache);
  std::size_t files = 0;
  {
    std::optional<NameFoldersAhead> ahead;  // until the names check, which comes after
    if (last) ahead.emplace(folders, last->names);
    files = verify_cache(folders.cache, record->entries, findings);
  }
  record.reset();
  std::optional<std::size_t> names = 0;
  if (last) {
    const StateRecord state = load_state(folders.out);
    const auto owner = state.udid && state.udid->is_string() ? std::optional(state.udid->get<std::string>()) : std::nullopt;
    if (const auto database = database_to_verify(*last, owner)) {
      log(t("   アルバム・未分類・種類別の名前を確認しています…", "   Checking the album, unsorted and media-type names…"));
      names = verify_names(folders, *last, *database, findings);
    } else {
      verify_album_folders(folders.out, findings);
      names.reset();
    }
  } else {
    findings.push_back({FindingKind::missing, std::string(LAST_BACKUP),
                        t("最後まで終わったバックアップの記録がないため、名前を確認できません（バックアップを最後まで実行してください）",
                          "no backup has run to its end since the record began, so the names cannot be checked "
                          "(run the backup to its end)")});
  }
  return report_findings(findings, files, names);
}

}  // namespace ae
