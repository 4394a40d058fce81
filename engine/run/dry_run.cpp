/*
 * Works out what a backup would do and logs it. When the run downloads, the phone's listing is
 * compared with the cache, and the files that would be fetched are noted in a PlacementPlan;
 * otherwise that plan stays empty. The phone is then released, and the organize phase previews its
 * work from the plan and the cache together.
 */
#include "engine/run/dry_run.h"

#include <cstdint>
#include <string>

#include "engine/backup/path_guards.h"
#include "engine/backup/run_mode.h"
#include "engine/download/download.h"
#include "engine/download/size_text.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/number_text.h"
#include "engine/platform/paths.h"
#include "engine/run/download_phase.h"
#include "engine/run/organize_phase.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// The files of the phone's listing that the download would fetch go into `plan.incoming`: those
// the cache lacks, and the renders of new edits, which it holds in their old edit.
void plan_downloads(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
                    const AlbumIndex& index, PlacementPlan& plan) {
  log(t("[3/4] ダウンロードの予定を調べています（何も取得しません） → ",
        "[3/4] Checking what would be downloaded (nothing is fetched) → ") +
      platform::utf8(folders.cache));
  CacheGuard guard(folders.cache);
  // A changed edit keeps its render's path, so its old copy may still sit in the cache. A real
  // download sets that copy aside first; here it stays, and its local path is only noted.
  const std::vector<std::string> renewed = renewed_edits(options, folders, index);
  for (const std::string& render : renewed)
    if (auto local = guard.path(render)) plan.renewed.insert(std::move(*local));
  const auto remote_files = list_phone(options, session, folders, index);
  std::uint64_t bytes = 0;
  std::size_t new_edits = 0;
  for (const RemoteFile& file : remote_files) {
    const auto local = guard.path(file.path);
    if (!local) continue;
    // Checked before is_fetched, because an old render of unchanged size would pass as fetched.
    // With a cached file of 100 bytes, a lacking one of 200 and a renewed render of 300, the plan
    // gets 2 files, 500 bytes and 1 new edit.
    const bool edit_again = plan.renewed.contains(*local);
    if (!edit_again && is_fetched(*local, file.size)) continue;
    // Keyed by the path on the phone, while plan.renewed holds local cache paths.
    plan.incoming.insert(file.path);
    bytes += file.size;
    new_edits += edit_again;
  }
  const std::string n = std::to_string(plan.incoming.size());
  const std::string size = with_thousands(static_cast<long long>(bytes));
  log(t("   ダウンロード予定 " + n + " 件（" + size + " バイト、" + gib_text(bytes) + " GB）",
        "   would download " + n + " files (" + size + " bytes, " + gib_text(bytes) + " GB)"));
  if (new_edits > 0) {
    const std::string e = std::to_string(new_edits);
    log(t("   うち " + e + " 件は編集し直された写真・動画の新しい編集後の版です（前の版もそのまま残します）",
          "   of them " + e + " new edits of photos/videos edited before (the old edits are kept)"));
  }
}

}  // namespace

void dry_run(const RunOptions& options, DeviceSession& session, const BackupFolders& folders,
             const ReviewResult& review) {
  PlacementPlan plan;
  if (downloads(options)) {
    plan_downloads(options, session, folders, review.index, plan);
  } else {
    require_cache_folder(folders);
    log_skipped_download(options);
    log(t("   iPhoneのファイル一覧を読まないため、ダウンロード予定の件数はありません。キャッシュにあるファイルだけで振り分けます",
          "   The iPhone's files are not listed, so there is no download count; only the files in the cache are "
          "organized"));
  }
  // Nothing after this asks the phone for anything: the preview gets no session.
  release_phone(options, session);
  preview_organize_phase(options, folders, review, plan);
}

}  // namespace ae
