/*
 * Gathers the cached files that the record lacks, then hashes and adds them one by one in sorted
 * order. Each digest is added as soon as it is computed, so a cancel between two files leaves the
 * earlier ones in the record.
 */
#include "engine/download/record_unhashed.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "engine/download/cached_files.h"
#include "engine/download/content_hash.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

constexpr std::size_t COUNTER_EVERY = 200;

}  // namespace

void record_unhashed(const std::filesystem::path& cache, IntegrityLog& record) {
  if (record.damaged()) return;
  std::vector<std::string> unhashed;
  // The names are collected before anything is hashed, since the log line and the counter need the
  // total.
  for_each_cached_file(cache, "cache", [&](CachedFile&& f) {
    if (!f.is_link && recordable(f.asset) && !record.has(f.asset)) unhashed.push_back(std::move(f.asset));
  });
  if (unhashed.empty()) return;
  std::ranges::sort(unhashed);
  const std::string n = std::to_string(unhashed.size());
  log(t("   整合性の記録: 記録の無い取得済みファイル " + n + " 個を読んで記録します",
        "   Integrity record: reading " + n + " cached files that have no entry yet"));
  std::size_t done = 0;
  for (const std::string& asset : unhashed) {
    _check_cancel();
    try {
      record.add(asset, hash_file(cache / platform::from_utf8(asset)));
    } catch (const std::system_error& e) {
      // Left out of the record: a verify then names it, and the next backup tries again.
      log(t("\n   ⚠ 読めないため記録できません: " + asset + " (" + e.what() + ")",
            "\n   ⚠ cannot read, not recorded: " + asset + " (" + e.what() + ")"));
    }
    // Unreadable files count as done too, so the last line reaches the total: 450 files show 200,
    // 400 and 450, and only the last ends the line.
    if (++done % COUNTER_EVERY == 0 || done == unhashed.size())
      log("\r   " + std::to_string(done) + "/" + n, done == unhashed.size() ? "\n" : "");
  }
}

}  // namespace ae
