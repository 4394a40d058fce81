/*
 * Compares the cache with its integrity record in three passes: it looks up the recorded names,
 * walks the cache for files the record lacks, then hashes the files that passed the lookup.
 * Looking up first gives the total size before the first read, which the progress needs. A file
 * that fails the lookup gets its finding there and is not hashed, so it is not reported twice.
 */
#include "engine/run/verify_cache.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "engine/download/cached_files.h"
#include "engine/download/remote_file.h"
#include "engine/download/size_text.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"
#include "engine/frame/running_count.h"
#include "engine/platform/file_system.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t COUNTER_EVERY = 100;
constexpr std::size_t LOOKUP_COUNTER_EVERY = 20000;

// A cached file to read, its path made again when it is read: a library's worth of paths would
// cost more than the record itself.
struct ToRead {
  // An index into the same RecordEntries, so the record must stay as it is until the last read.
  std::size_t entry;  // its place in the record
  std::uint64_t size;
};

// A recorded name that is no plain file any more; none when it is one (or the reason to skip it).
std::optional<Finding> not_a_file(std::string_view asset_path, const fs::path& file, std::uint64_t& size) {
  const std::string asset(asset_path);
  std::error_code ec;
  const fs::file_status status = platform::symlink_status(file, ec);
  // The link itself is looked at, not its target: a link that leads nowhere still exists here and
  // is reported below as a replacement, not as missing.
  if (!fs::exists(status))
    return Finding{FindingKind::missing, asset, t("キャッシュのファイルがありません", "the cached file is gone")};
  if (fs::is_symlink(status))
    return Finding{FindingKind::changed, asset, t("ファイルがリンクに置き換えられています", "the file was replaced by a link")};
  if (fs::is_directory(status))
    return Finding{FindingKind::changed, asset, t("ファイルがフォルダに置き換えられています", "the file was replaced by a folder")};
  if (!fs::is_regular_file(status))
    return Finding{FindingKind::changed, asset, t("普通のファイルではなくなっています", "it is no longer a plain file")};
  // Feeds only the progress totals; compare() judges the size by what hash_file has read.
  size = platform::file_size(file, ec);
  return std::nullopt;
}

// Hashes the file as it is now. The size is compared before the hash, so a file cut short is
// reported with both sizes and not just as different content.
std::optional<Finding> compare(const fs::path& cache, const RecordEntry& recorded) {
  const std::string asset(recorded.asset);
  FileDigest now;
  try {
    now = hash_file(cache / platform::from_utf8(asset));
  } catch (const std::system_error& e) {
    // An unreadable file becomes a finding and the run goes on with the next one; errors that are
    // not a std::system_error pass through.
    return Finding{FindingKind::changed, asset, t("読めません: ", "cannot be read: ") + e.what()};
  }
  if (now.size != recorded.digest.size) {
    const std::string sizes = std::to_string(now.size) + " / " + std::to_string(recorded.digest.size);
    return Finding{FindingKind::changed, asset,
                   t("大きさが記録と違います（今 / 記録: " + sizes + " バイト）",
                     "its size differs from the record (now / recorded: " + sizes + " bytes)")};
  }
  if (now.hash != recorded.digest.hash)
    return Finding{FindingKind::changed, asset, t("内容が記録と違います", "its content differs from the record")};
  return std::nullopt;
}

// The leading \r makes each count overwrite the one before; only the last, where i equals n, ends
// the line.
void counter(std::size_t i, std::size_t n, std::uint64_t done, std::uint64_t total) {
  const std::string counts = std::to_string(i) + "/" + std::to_string(n) + "  " + gib_text(done) + "/" + gib_text(total) + " GB";
  log(t("\r   確認 " + counts, "\r   checked " + counts), i == n ? "\n" : "");
}

}  // namespace

std::size_t verify_cache(const fs::path& cache, const RecordEntries& entries, Findings& findings) {
  std::vector<ToRead> reads;
  std::uint64_t total = 0;
  // Looking up a large library's files on a cold disk takes a while before the first read.
  RunningCount looking("verify", {"キャッシュのファイルを確認中… {n}", "looking up the cached files… {n}"},
                       LOOKUP_COUNTER_EVERY, entries.size());
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    const std::string_view asset = entries[entry].asset;
    looking.step(asset_name(asset));
    const fs::path file = cache / platform::from_utf8(asset);
    std::uint64_t size = 0;
    if (auto wrong = not_a_file(asset, file, size)) {
      findings.push_back(std::move(*wrong));
      continue;
    }
    reads.push_back({entry, size});
    total += size;
  }
  looking.finish();
  // Collected and sorted first, so that the findings come in AssetPath order whatever order the
  // walk yields.
  std::vector<CachedFile> unknown;
  for_each_cached_file(cache, "verify", [&](CachedFile&& f) {
    if (!entries.contains(f.asset)) unknown.push_back(std::move(f));
  });
  std::ranges::sort(unknown, {}, &CachedFile::asset);
  for (const CachedFile& f : unknown)
    findings.push_back({FindingKind::unknown, f.asset,
                        f.is_link ? t("記録に無いリンクです", "a link that no backup made")
                                  : t("整合性の記録にありません", "it has no entry in the integrity record")});

  std::uint64_t done = 0;
  ProgressPace pace(COUNTER_EVERY);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    _check_cancel();
    const RecordEntry recorded = entries[reads[i].entry];
    if (auto wrong = compare(cache, recorded)) findings.push_back(std::move(*wrong));
    // Adds the size from the lookup, not the size just hashed, so that the count ends exactly at
    // the total even if a file changed in between: sizes 3 and 5 give 3/8, then 8/8.
    done += reads[i].size;
    _progress("verify", i + 1, reads.size(), done, total, asset_name(recorded.asset));
    if (pace.due(i + 1) || i + 1 == reads.size()) counter(i + 1, reads.size(), done, total);
  }
  // Counts the files that passed the lookup, unreadable ones included: of 10 recorded files with 2
  // gone, 8.
  return reads.size();
}

}  // namespace ae
