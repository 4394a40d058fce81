#include "engine/download/download_pass.h"

#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/backup/path_guards.h"
#include "engine/device/connection.h"
#include "engine/device/partial_file.h"
#include "engine/download/destination_wait.h"
#include "engine/download/download.h"
#include "engine/download/local_errors.h"
#include "engine/download/reports.h"
#include "engine/download/size_text.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/flush_warning.h"
#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/frame/number_text.h"
#include "engine/platform/file_system.h"
#include "engine/platform/flush_queue.h"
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

using Failures = std::vector<std::pair<std::string, std::string>>;

void report_failures(const fs::path& out, const Failures& failures) {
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

void log_failure(Failures& failures, const std::string& path, const std::string& error) {
  failures.emplace_back(path, error);
  log(t("   ✗ 取得できず（後で再試行できます）: " + path + " — " + error,
        "   ✗ could not fetch (will retry next run): " + path + " — " + error));
}

// Where the pass stands: the file at `i`, and what it counted before it.
struct PassPoint {
  std::size_t i = 0;
  std::uint64_t done_bytes = 0;
  std::size_t got = 0;
  std::size_t failures = 0;
};

// A file whose complete partial file went to the flush queue to take its name.
struct Handed {
  PassPoint before;
  fs::path local;
  FileDigest digest;
};

// The files that the pass has handed to the flush queue, settled on the pass's thread once they
// are in place: the size file goes and the file joins the integrity record.
class NamedFiles {
 public:
  NamedFiles(const std::vector<RemoteFile>& files, const fs::path& cache, IntegrityLog* record)
      : files_(files), cache_(cache), record_(record) {}
  // Settles the pass's part of it all, quietly, when the pass ends early.
  ~NamedFiles() {
    try {
      for (auto& named : queue_.take_finished(true))
        if (auto node = handed_.extract(named.ticket); !named.error && !node.empty()) settle_named(node.mapped());
    } catch (const std::exception&) {
      // the error that ended the pass is the one to report
    }
  }
  NamedFiles(const NamedFiles&) = delete;
  NamedFiles& operator=(const NamedFiles&) = delete;

  // Waits for a turn, then hands the file over.
  void hand_over(FetchedPart&& part, const fs::path& local, const PassPoint& before) {
    const std::uint64_t ticket = queue_.put(std::move(part.file), local);
    handed_.emplace(ticket, Handed{before, local, part.digest});
  }

  bool pending() const { return !handed_.empty(); }

  // Settles what the queue has finished (with `all`, everything handed over). A file whose naming
  // failed is put in place here, or counts as failed; LocalIOError when the disk is full or
  // read-only. When the destination went away under a file, returns the point to go back to:
  // everything handed over after it is then dropped, to be looked at again.
  std::optional<PassPoint> settle(bool all, Failures& failures) {
    std::optional<PassPoint> back;
    for (auto& named : queue_.take_finished(all)) {
      auto node = handed_.extract(named.ticket);
      if (back || node.empty()) continue;
      Handed& h = node.mapped();
      if (named.folder_error) warn_folder_not_flushed(named.to.parent_path(), named.folder_error);
      if (!named.error) {
        settle_named(h);
        continue;
      }
      const RemoteFile& file = files_[h.before.i];
      try {
        if (!named.data_flushed) std::rethrow_exception(named.error);
        put_part_in_place(h.local, file.size);
        settle_named(h);
      } catch (const LocalIOError&) {
        if (!destination_gone(cache_)) throw;
        back = h.before;
      } catch (const std::system_error& e) {
        if (destination_gone(cache_)) {
          back = h.before;
        } else {
          raise_if_fatal(e, partial_path(h.local));
          log_failure(failures, file.path, e.what());
        }
      }
    }
    if (back) {
      queue_.take_finished(true);
      handed_.clear();
    }
    return back;
  }

 private:
  void settle_named(const Handed& h) {
    const RemoteFile& file = files_[h.before.i];
    part_in_place(h.local, file.size);
    if (record_) record_->add(file.path, h.digest);
  }

  const std::vector<RemoteFile>& files_;
  const fs::path& cache_;
  IntegrityLog* record_;
  std::map<std::uint64_t, Handed> handed_;
  platform::FlushQueue queue_;  // last: it ends, finishing every file, before the rest goes
};

}  // namespace

std::size_t download_pass(AfcClient& afc, const fs::path& cache, const std::vector<RemoteFile>& files, const fs::path& out,
                      const std::function<AfcClient&()>& reconnect, const std::function<void()>& close_dead,
                      IntegrityLog* record) {
  std::uint64_t total = 0;
  for (const RemoteFile& f : files) total += f.size;
  AfcClient* current = &afc;
  PassPoint at;
  Failures failures;
  const double start = clock().now();

  // One guard for the pass, so that the cache's resolved form is not worked out again per file.
  CacheGuard guard(cache);
  const auto wait_for_destination = [&] {
    _wait_for_destination(cache);
    guard = CacheGuard(cache);  // what was resolved before the drive went away may not hold now
  };
  const auto go_back = [&](const PassPoint& point) {
    wait_for_destination();
    at = point;
    failures.resize(point.failures);
  };
  NamedFiles named(files, cache, record);
  int reconnections = 0;  // for the file at i
  for (;;) {
    if (const auto back = named.settle(at.i == files.size(), failures)) {
      go_back(*back);
      continue;
    }
    if (at.i == files.size()) break;
    const auto& [path, size] = files[at.i];
    const auto local = guard.path(path);
    // With the drive away, a folder that the pass meets for the first time cannot be judged: it
    // is waited for like a failed write, not refused.
    if (!local && destination_gone(cache)) {
      wait_for_destination();
      continue;
    }
    if (!local) {
      failures.emplace_back(path, t("不正なパスのため取得できません", "invalid path, skipped"));
      log(t("   ✗ 不正なパスのため取得できません: " + path, "   ✗ invalid path, skipped: " + path));
      at.done_bytes += size;
      ++at.i;
      continue;
    }
    const PassPoint before{at.i, at.done_bytes, at.got, failures.size()};
    try {
      if (auto part = fetch_part(*current, path, *local, size)) {
        named.hand_over(std::move(*part), *local, before);
        ++at.got;
      }
    } catch (const std::exception& e) {
      // Also a write that failed as the drive went away mid-file: it is no PC-side failure that
      // ends the run, as long as the drive comes back.
      if (destination_gone(cache)) {
        wait_for_destination();
        continue;
      }
      if (dynamic_cast<const LocalIOError*>(&e)) throw;
      if (!_alive(*current)) {
        if (!reconnect) throw ConnectionLost(e.what());
        current = &_wait_reconnect(reconnect, close_dead ? close_dead : [] {});
        if (++reconnections < RECONNECTIONS_PER_FILE) continue;
      }
      log_failure(failures, path, e.what());
    }
    at.done_bytes += size;
    ++at.i;
    reconnections = 0;
    _progress("download", at.i, files.size(), at.done_bytes, total, asset_name(path));
    if (at.i % COUNTER_EVERY == 0 || at.i == files.size())
      log(counter_line(at.i, files.size(), at.done_bytes, total, clock().now() - start), "");
  }
  log();
  const std::string n = std::to_string(at.got);
  log(t("   新規ダウンロード " + n + " 件（残りは取得済みをスキップ）", "   " + n + " new downloads (already-fetched files skipped)"));
  report_failures(out, failures);
  return failures.size();
}

}  // namespace ae
