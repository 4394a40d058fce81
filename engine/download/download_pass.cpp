#include "engine/download/download_pass.h"

#include <string>
#include <utility>

#include "engine/backup/path_guards.h"
#include "engine/device/connection.h"
#include "engine/download/destination_wait.h"
#include "engine/download/download.h"
#include "engine/download/reports.h"
#include "engine/download/size_text.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/frame/number_text.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t COUNTER_EVERY = 50;
// A file whose read breaks the connection every time would otherwise be tried forever: after
// this many reconnections for one file it counts as failed, and the pass goes on.
constexpr int RECONNECTIONS_PER_FILE = 3;

std::string counter_line(std::size_t i, std::size_t n, std::uint64_t done, std::uint64_t total, double elapsed) {
  const std::string counts =
      "\r   " + std::to_string(i) + "/" + std::to_string(n) + "  " + gib_text(done) + "/" + gib_text(total) + " GB  ";
  const std::string minutes = rounded_text(elapsed / 60);
  return counts + t("経過 " + minutes + "分", "elapsed " + minutes + " min");
}

bool destination_gone(const fs::path& cache) {
  std::error_code ec;
  return !fs::is_directory(platform::status(cache, ec));
}

void report_failures(const fs::path& out, const std::vector<std::pair<std::string, std::string>>& failures) {
  if (failures.empty()) {
    _drop_stale_reports(out, both_names(FAILED_REPORT));
    return;
  }
  std::vector<std::string> lines;
  for (const auto& [path, error] : failures) lines.push_back(path + "\t" + error);
  const std::string report = platform::utf8(
      write_report(out, FAILED_REPORT,
                   t("このファイルは取得に失敗した写真の一覧です。もう一度バックアップを実行すると再試行されます。\n\n",
                     "Files that could not be downloaded. Run the backup again to retry them.\n\n"),
                   lines));
  const std::string n = std::to_string(failures.size());
  log(t("   ⚠ " + n + " 件は取得できませんでした → 一覧: " + report + "（再実行で再試行されます）",
        "   ⚠ " + n + " files could not be fetched → list: " + report + " (retried on next run)"));
}

}  // namespace

std::size_t download_pass(AfcClient& afc, const fs::path& cache, const std::vector<RemoteFile>& files, const fs::path& out,
                      const std::function<AfcClient&()>& reconnect, const std::function<void()>& close_dead,
                      IntegrityLog* record) {
  std::uint64_t total = 0;
  for (const RemoteFile& f : files) total += f.size;
  AfcClient* current = &afc;
  std::uint64_t done_bytes = 0;
  std::size_t got = 0;
  std::vector<std::pair<std::string, std::string>> failures;
  const double start = clock().now();

  // One guard for the pass, so that the cache's resolved form is not worked out again per file.
  CacheGuard guard(cache);
  int reconnections = 0;  // for the file at i
  for (std::size_t i = 0; i < files.size();) {
    const auto& [path, size] = files[i];
    const auto local = guard.path(path);
    if (!local) {
      failures.emplace_back(path, t("不正なパスのため取得できません", "invalid path, skipped"));
      log(t("   ✗ 不正なパスのため取得できません: " + path, "   ✗ invalid path, skipped: " + path));
      done_bytes += size;
      ++i;
      continue;
    }
    FileDigest fetched;
    bool fetched_now = false;
    try {
      if (download(*current, path, *local, size, 3, &fetched)) {
        ++got;
        fetched_now = true;
      }
    } catch (const std::exception& e) {
      // Also a write or rename that failed as the drive went away mid-file: it is no PC-side
      // failure that ends the run, as long as the drive comes back.
      if (destination_gone(cache)) {
        _wait_for_destination(cache);
        guard = CacheGuard(cache);  // what was resolved before the drive went away may not hold now
        continue;
      }
      if (dynamic_cast<const LocalIOError*>(&e)) throw;
      if (!_alive(*current)) {
        if (!reconnect) throw ConnectionLost(e.what());
        current = &_wait_reconnect(reconnect, close_dead ? close_dead : [] {});
        if (++reconnections < RECONNECTIONS_PER_FILE) continue;
      }
      failures.emplace_back(path, e.what());
      log(t("   ✗ 取得できず（後で再試行できます）: " + path + " — " + e.what(),
            "   ✗ could not fetch (will retry next run): " + path + " — " + e.what()));
    }
    // Outside the try: a record that cannot be written is no failure of the phone's file.
    if (fetched_now && record) record->add(path, fetched);
    done_bytes += size;
    ++i;
    reconnections = 0;
    _progress("download", i, files.size(), done_bytes, total, asset_name(path));
    if (i % COUNTER_EVERY == 0 || i == files.size())
      log(counter_line(i, files.size(), done_bytes, total, clock().now() - start), "");
  }
  log();
  const std::string n = std::to_string(got);
  log(t("   新規ダウンロード " + n + " 件（残りは取得済みをスキップ）", "   " + n + " new downloads (already-fetched files skipped)"));
  report_failures(out, failures);
  return failures.size();
}

}  // namespace ae
