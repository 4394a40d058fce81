#include "engine/run/download_phase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/backup/path_guards.h"
#include "engine/backup/placed_name.h"
#include "engine/download/cloud_only.h"
#include "engine/download/edit_times.h"
#include "engine/download/integrity_log.h"
#include "engine/download/download_pass.h"
#include "engine/download/phone_listing.h"
#include "engine/download/recheck_unfinished.h"
#include "engine/download/record_unhashed.h"
#include "engine/frame/channels.h"
#include "engine/frame/made_dirs.h"
#include "engine/frame/language.h"
#include "engine/library/asset_trees.h"
#include "engine/library/edit_renders.h"
#include "engine/platform/paths.h"

namespace ae {

bool downloads(const RunOptions& options) { return !options.skip_pull && !options.db; }

void log_skipped_download(const RunOptions& options) {
  log(t("[3/4] ダウンロードを省略", "[3/4] Download skipped") + (options.db ? "(--db)" : "(--skip-pull)"));
}

namespace {

// The files of hidden items, a Live Photo's movie included, go from the listing.
void leave_hidden_out(const AlbumIndex& index, std::vector<RemoteFile>& remote) {
  std::unordered_set<std::string> files;
  for (const std::string_view item : index.hidden) {
    files.emplace(item);
    for (std::string& movie : live_photo_movies(item)) files.insert(std::move(movie));
  }
  std::erase_if(remote, [&](const RemoteFile& f) { return files.contains(f.path); });
}

// The edited items whose edits this run backs up, in code-point order.
std::vector<std::string_view> backed_up_edits(const RunOptions& options, const AlbumIndex& index) {
  std::vector<std::string_view> items;
  if (options.edits == EditedItems::original) return items;
  for (const std::string_view item : index.edited)
    if (options.hidden == HiddenItems::folder || !index.hidden.contains(item)) items.push_back(item);
  std::ranges::sort(items);
  return items;
}

// Logs how many edited items the listing holds the original of but none of their renders, and
// which: the phone flags an edit that it does not have (the original is backed up all the same).
// An item whose original is not listed either is in the cloud-only report already.
void report_missing_edits(const RunOptions& options, const AlbumIndex& index, const std::vector<RemoteFile>& remote) {
  if (options.edits == EditedItems::original) return;
  const SortedViews listed = listed_paths(remote);
  std::vector<std::string_view> missing;
  for (const std::string_view item : index.edited) {
    if (!listed.contains(item)) continue;
    const auto renders = edit_renders(item);
    if (std::ranges::none_of(renders, [&](const std::string& r) { return listed.contains(r); })) missing.push_back(item);
  }
  if (missing.empty()) return;
  std::ranges::sort(missing);
  const std::string n = std::to_string(missing.size());
  log(t("   ⚠ 編集後の写真・動画がiPhoneにありません: " + n + " 個（元の写真だけを保存します）",
        "   ⚠ Edited versions not on the iPhone: " + n + " (only the originals are backed up)"));
  for (const std::string_view item : missing) log("     " + std::string(item));
}

}  // namespace

std::vector<std::string> renewed_edits(const RunOptions& options, const BackupFolders& folders, const AlbumIndex& index) {
  return EditTimes(folders.cache).changed(index, backed_up_edits(options, index));
}

std::vector<RemoteFile> list_phone(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                                   const AlbumIndex& index) {
  const std::optional<std::filesystem::path> trusted_cache =
      options.fast_rescan ? std::optional(folders.cache) : std::nullopt;
  std::vector<std::string> outside_dcim = folders_outside_dcim(index.all_files);
  // The fast rescan takes the renders of edits that did not change from the cache, their folders
  // unlisted.
  std::vector<RemoteFile> known;
  const EditTimes edit_times(folders.cache);
  CacheGuard guard(folders.cache);
  for (const std::string_view item : backed_up_edits(options, index)) {
    std::vector<RemoteFile> current = options.fast_rescan ? edit_times.current_renders(index, item, guard)
                                                          : std::vector<RemoteFile>{};
    if (current.empty()) outside_dcim.push_back(edit_folder(item));
    for (RemoteFile& f : current) known.push_back(std::move(f));
  }
  auto files = session.with_reconnect(
      [&](AfcClient& afc) { return list_phone_files(afc, outside_dcim, trusted_cache, known); });
  if (options.hidden == HiddenItems::skip) leave_hidden_out(index, files);
  files.shrink_to_fit();  // held through the whole download
  return files;
}

namespace {

std::size_t pull_all(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                     const ReviewResult& review, IntegrityLog& record) {
  log(t("[3/4] 写真の実体をダウンロード中 → ", "[3/4] Downloading photo files → ") + platform::utf8(folders.cache));
  recheck_after_unfinished_backup(folders.cache, record, Refetch::now);
  // A new edit keeps its render's path and maybe its size: the one cached goes aside, to be fetched again.
  const std::vector<std::string_view> edits = backed_up_edits(options, review.index);
  EditTimes edit_times(folders.cache);
  edit_times.set_aside_changed(review.index, edits);
  const auto remote_files = list_phone(options, session, folders, review.index);
  report_cloud_only(folders.out, review.index, remote_files, options.hidden == HiddenItems::skip);
  report_missing_edits(options, review.index, remote_files);
  const std::size_t failed = download_pass(
      session.current(), folders.cache, remote_files, folders.out, [&]() -> AfcClient& { return session.reconnect(); },
      [&] { session.close_dead(); }, &record);
  made_dirs() = {};  // only the download looks there: a large cache's folders go with it
  edit_times.record(review.index, edits, remote_files);
  return failed;
}

}  // namespace

std::size_t download_phase(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                           const ReviewResult& review) {
  IntegrityLog record(folders.cache);
  std::size_t failed = 0;
  if (downloads(options))
    failed = pull_all(options, session, folders, review, record);
  else {
    log_skipped_download(options);
    // The journal is folded into the record below: its files are checked before that, or a
    // damaged one would be placed and trusted from then on.
    recheck_after_unfinished_backup(folders.cache, record, Refetch::by_next_download);
  }
  // Files cached before the record existed are hashed once, here, so that a verify can judge them.
  record_unhashed(folders.cache, record);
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
