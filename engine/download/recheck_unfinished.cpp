/*
 * Re-hashes each cached file named by the journal entries of an unfinished backup and removes
 * those whose digest differs. The record is only read here: the removal alone is what makes a
 * damaged file count as absent from the cache. Two counts are kept along the way, and at the end
 * they and the refetch argument choose the wording of the log line, nothing else.
 */
#include "engine/download/recheck_unfinished.h"

#include <string>
#include <system_error>

#include "engine/backup/path_guards.h"
#include "engine/download/content_hash.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/file_system.h"

namespace ae {
namespace fs = std::filesystem;

void recheck_after_unfinished_backup(const fs::path& cache, const IntegrityLog& record, Refetch refetch) {
  if (record.damaged() || record.left_by_unfinished_backup().empty()) return;
  CacheGuard guard(cache);
  std::size_t checked = 0, damaged = 0;
  for (const auto& [asset, digest] : record.left_by_unfinished_backup()) {
    _check_cancel();
    const auto file = guard.path(asset);
    std::error_code ec;
    // The status is that of the name itself, so a link is passed over without reading or removing
    // its target. Files skipped here, missing ones included, stay out of both counts.
    if (!file || !fs::is_regular_file(platform::symlink_status(*file, ec))) continue;  // fetched anew anyway
    ++checked;
    bool whole = false;
    try {
      whole = hash_file(*file) == digest;
    } catch (const std::system_error&) {
      // unreadable: fetched again like a damaged one
    }
    if (whole) continue;
    ++damaged;
    platform::remove(*file);
  }
  const std::string n = std::to_string(checked), m = std::to_string(damaged);
  if (damaged == 0)
    log(t("   前回のバックアップは途中で終わっていました。最後に取得した " + n + " 個を読み直しました（すべて正常）",
          "   The previous backup did not end: re-read the " + n + " files it fetched last (all whole)"));
  else if (refetch == Refetch::now)
    log(t("   ⚠ 前回のバックアップは途中で終わっていました。最後に取得した " + n + " 個のうち " + m +
              " 個が壊れていたため、取り直します",
          "   ⚠ The previous backup did not end: " + m + " of the " + n +
              " files it fetched last are damaged and are fetched again"));
  else
    log(t("   ⚠ 前回のバックアップは途中で終わっていました。最後に取得した " + n + " 個のうち " + m +
              " 個が壊れていたため外しました。次にiPhoneから取得するバックアップで取り直します",
          "   ⚠ The previous backup did not end: " + m + " of the " + n +
              " files it fetched last are damaged and left out; the next backup that downloads fetches them again"));
}

}  // namespace ae
