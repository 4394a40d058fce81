#include "engine/album_export.h"
#include "engine/backup/phone_owner.h"
#include "engine/device/attached_phones.h"
#include "engine/device/db_fetch.h"
#include "engine/device/db_folders.h"
#include "engine/device/device_session.h"
#include "engine/frame/app_dir.h"
#include "engine/frame/flush_warning.h"
#include "engine/frame/made_dirs.h"
#include "engine/frame/names.h"
#include "engine/platform/paths.h"
#include "engine/run/album_review.h"
#include "engine/run/backup_folders.h"
#include "engine/run/download_phase.h"
#include "engine/run/dry_run.h"
#include "engine/run/full_disk.h"
#include "engine/run/last_backup.h"
#include "engine/run/organize_phase.h"
#include "engine/run/run_locks.h"

namespace ae {
namespace {

std::optional<PhoneOwner> owner_of(const DeviceSession& session) {
  if (!session.udid()) return std::nullopt;
  return PhoneOwner{*session.udid(), session.name()};
}

// The output folder is held for the run: one that exists at once, so that a second run ends
// before it reaches the phone; a new one is made only once the phone has answered, so that a run
// that ends at first contact leaves nothing behind. A dry run only reads the folder (the lock
// would make it, and on Windows a file in it).
class OutputFolderHold {
 public:
  OutputFolderHold(const RunOptions& options, const std::optional<BackupFolders>& folders, RunLocks& locks)
      : wanted_(folders && !options.dry_run), folders_(folders), locks_(locks) {
    std::error_code ec;
    if (wanted_ && std::filesystem::exists(folders_->out, ec)) hold();
  }
  void hold() {
    if (!wanted_ || held_) return;
    locks_.lock(folders_->out);
    held_ = true;
  }

 private:
  bool wanted_;
  bool held_ = false;
  const std::optional<BackupFolders>& folders_;
  RunLocks& locks_;
};

// Phase 1: the database to read, from the options or fetched from the phone. The output folder is
// held once the phone has answered: a run that ends at first contact leaves nothing behind.
std::filesystem::path locate_database(const RunOptions& options, DeviceSession& session,
                                      const std::optional<BackupFolders>& folders, OutputFolderHold& output) {
  if (options.db) {
    output.hold();
    log(t("[1/4] 手元の写真データベースを使用: ", "[1/4] Using local Photos database: ") + *options.db);
    return platform::from_utf8(*options.db);
  }
  log(t("== iPhoneに接続中…（画面に『信頼』が出たらタップ）==", "== Connecting to iPhone… (tap \"Trust\" if asked) =="));
  session.open(options.udid);
  output.hold();
  // Another phone's backup folder stays as it is: nothing is fetched or written for it.
  if (const auto phone = owner_of(session); folders && phone) require_own_folder(folders->out, *phone);
  const auto db_root = app_dir() / DB_DIR;
  const auto dbdir = phone_db_folder(db_root, session.udid());
  log(t("[1/4] 写真データベースを取得中… → ", "[1/4] Fetching the Photos database… → ") + platform::utf8(dbdir));
  adopt_shared_copy(db_root, dbdir);
  return session.with_reconnect([&](AfcClient& afc) { return pull_photos_db(afc, dbdir, options.refresh_db); });
}

}  // namespace

void run(const RunOptions& options) {
  if (!options.list && !options.out)
    throw RunAborted(t("出力先フォルダを指定してください。", "Please choose a destination folder."));
  set_language(options.lang);
  made_dirs().clear();
  forget_folder_flush_warning();
  const auto library = make_imobile_library();
  // A phone that the user named but is not attached ends the run before any folder is made.
  if (options.udid && !options.db) require_attached(*library, *options.udid);
  RunLocks locks;
  locks.lock(app_dir());
  std::optional<BackupFolders> folders;
  if (options.out) folders = backup_folders(options);
  OutputFolderHold output(options, folders, locks);
  // Closes every connection to the phone when the run ends, however it ends.
  DeviceSession session(*library);
  const auto db_path = locate_database(options, session, folders, output);
  const auto review = review_albums(db_path, options);
  if (options.list) {
    log(options.gui ? t("\nアルバムの一覧はここまでです。内容に問題がなければ「3 バックアップを始める」を押してください。",
                        "\nThat is the album list. If it looks right, press \"3 Start backup\".")
                    : t("\n--list のためここで終了。問題なければ --out を付けて本実行してください。",
                        "\nStopping here because of --list. Run again with --out to back up."));
    return;
  }
  if (options.dry_run) return dry_run(options, session, *folders, review);
  out_of_space_ends_run(folders->out, [&] {
    prepare_backup_folders(*folders, options, downloads(options));
    const std::size_t failed = download_phase(options, session, *folders, review);
    release_phone(options, session);
    organize_phase(options, *folders, review, failed, owner_of(session));
    // What the names were placed from, so that a verify can find them again without the phone.
    save_last_backup(folders->cache, last_backup_of(options, db_path, options.db ? std::nullopt : session.udid()));
  });
}

}  // namespace ae
