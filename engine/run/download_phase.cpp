/*
 * Runs the download step of a backup and lets go of the phone afterwards. downloads() decides
 * whether the phone's files are listed and fetched or the step is only logged as skipped. Either
 * way one integrity record is opened for the cache, handed to the download, completed with the
 * files it lacks and saved. release_phone is a separate call, to be made once nothing more is
 * needed from the session.
 */
#include "engine/run/download_phase.h"

#include <optional>

#include "engine/download/cloud_only.h"
#include "engine/download/integrity_log.h"
#include "engine/download/pull_dcim.h"
#include "engine/download/record_unhashed.h"
#include "engine/download/scan.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/paths.h"

namespace ae {

bool downloads(const RunOptions& options) { return !options.skip_pull && !options.db; }

void log_skipped_download(const RunOptions& options) {
  log(t("[3/4] ダウンロードを省略", "[3/4] Download skipped") + (options.db ? "(--db)" : "(--skip-pull)"));
}

namespace {

std::size_t pull_all(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                     const ReviewResult& review, IntegrityLog& record) {
  log(t("[3/4] 写真の実体をダウンロード中 → ", "[3/4] Downloading photo files → ") + platform::utf8(folders.cache));
  // Only a fast rescan hands the cache to the listing; without it the scan gets no folder to rely
  // on.
  const std::optional<std::filesystem::path> trusted_cache =
      options.fast_rescan ? std::optional(folders.cache) : std::nullopt;
  const auto remote_files = session.with_reconnect([&](AfcClient& afc) { return scan_dcim(afc, trusted_cache); });
  report_cloud_only(folders.out, review.index.albums, review.index.all_files, remote_files);
  // The download gets two callbacks, one to obtain a new client and one to close a dead
  // connection, so it can recover without knowing the session.
  return pull_dcim(
      session.current(), folders.cache, remote_files, folders.out, [&]() -> AfcClient& { return session.reconnect(); },
      [&] { session.close_dead(); }, &record);
}

}  // namespace

std::size_t download_phase(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                           const ReviewResult& review) {
  IntegrityLog record(folders.cache);
  std::size_t failed = 0;
  if (downloads(options))
    failed = pull_all(options, session, folders, review, record);
  else
    log_skipped_download(options);
  // Files cached before the record existed are hashed once, here, so that a verify can judge them.
  record_unhashed(folders.cache, record);
  // Reached only when the steps above did not throw.
  record.save();
  return failed;
}

void release_phone(const RunOptions& options, DeviceSession& session) {
  // Tests the database option and not downloads(): a --skip-pull run fetches nothing, yet its
  // session still has to be closed.
  if (options.db) return;
  // The connection is closed before the user is told that the cable may go.
  session._close_device();
  log(t("   📱 iPhoneとの通信は終わりました。ここから先はPC内の処理なので、ケーブルを外しても大丈夫です",
        "   📱 Finished talking to the iPhone. The rest runs on the PC, so you can unplug the cable"));
  _event("device_free");
}

}  // namespace ae
