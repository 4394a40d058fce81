/*
 * Tells whether a cached render still shows its item's present edit by comparing the adjustment
 * time saved in the cache with the one in the album index. The constructor loads the saved times
 * into times_, and changed() and current_renders() only compare against them. set_aside_changed()
 * renames outdated renders and drops their times; record() then takes in the new times and writes
 * the file. The renaming has to come before record(), because once the new times are stored the
 * old renders compare as unchanged.
 */
#include "engine/download/edit_times.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/backup/path_guards.h"
#include "engine/frame/names.h"
#include "engine/frame/running_count.h"
#include "engine/library/edit_renders.h"
#include "engine/platform/atomic_write.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"
#include "engine/platform/rename_no_replace.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

using Json = nlohmann::json;

fs::path record_file(const fs::path& cache) { return cache / platform::from_utf8(EDIT_TIMES); }

std::optional<double> time_of(const AlbumIndex& index, std::string_view item) {
  const auto it = index.edit_times.find(item);
  return it == index.edit_times.end() ? std::nullopt : std::optional(it->second);
}

// The status is taken without following links, so a link at a render's path does not count as
// cached, nor does a folder or a missing file.
bool is_cached_file(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(platform::symlink_status(file, ec));
}

constexpr std::string_view REPLACED = ".replaced";
// Each edited item's renders are looked up in the cache: tens of thousands of edits take a while.
constexpr std::size_t EDITS_EVERY = 5000;

// Renames a cached render to its first free replaced name; false when all hundred are taken.
bool set_aside(const fs::path& render) {
  const std::string name = platform::utf8(render.filename()) + std::string(REPLACED);
  for (int i = 1; i <= 100; ++i) {
    const fs::path aside = render.parent_path() / platform::from_utf8(i == 1 ? name : name + std::to_string(i));
    // A false result moves on to the next number: "x.heic.replaced", then "x.heic.replaced2", up
    // to "x.heic.replaced100".
    if (platform::rename_no_replace(render, aside)) return true;
  }
  return false;
}

}  // namespace

std::vector<platform::FileId> replaced_edits(const fs::path& cached_render) {
  std::vector<platform::FileId> ids;
  const std::string prefix = platform::utf8(cached_render.filename()) + std::string(REPLACED);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(platform::long_path(cached_render.parent_path()), ec)) {
    // The prefix includes ".replaced", so the current render itself is passed over.
    if (!platform::utf8(entry.path().filename()).starts_with(prefix)) continue;
    if (const auto id = platform::file_id(entry.path(), ec)) ids.push_back(*id);
  }
  return ids;
}

EditTimes::EditTimes(fs::path cache) : cache_(std::move(cache)) {
  const fs::path file = record_file(cache_);
  if (!is_cached_file(file)) return;
  std::ifstream in(platform::long_path(file), std::ios::binary);
  // With exceptions off, text that does not parse gives a discarded value, which is no object. The
  // record then stays empty and changed() reports every cached render it is asked about.
  const Json doc = Json::parse(in, nullptr, false);
  if (!doc.is_object()) return;
  for (const auto& [render, time] : doc.items()) {
    // A null is kept as "recorded without a time", which differs from having no entry; values of
    // other types are skipped and their renders count as unrecorded.
    if (time.is_number())
      times_[render] = time.get<double>();
    else if (time.is_null())
      times_[render] = std::nullopt;
  }
}

std::vector<std::string> EditTimes::changed(const AlbumIndex& index, const std::vector<std::string_view>& items) const {
  CacheGuard guard(cache_);
  std::vector<std::string> renders;
  RunningCount looked("cache", {"キャッシュの編集後の写真を確認中… {n}", "looking up the cached edits… {n}"}, EDITS_EVERY,
                      items.size());
  for (const std::string_view item : items) {
    looked.step(item);
    const std::optional<double> now = time_of(index, item);
    for (std::string& render : edit_renders(item)) {
      const auto local = guard.path(render);
      if (!local || !is_cached_file(*local)) continue;
      const auto recorded = times_.find(render);
      // Both sides are optionals: a render recorded without a time matches an item that has none
      // now, while 5.0 against no time, or against 4.0, is a change.
      if (recorded == times_.end() || recorded->second != now) renders.push_back(std::move(render));
    }
  }
  looked.finish();
  return renders;
}

std::vector<RemoteFile> EditTimes::current_renders(const AlbumIndex& index, std::string_view item,
                                                   CacheGuard& guard) const {
  std::vector<RemoteFile> renders;
  const std::optional<double> now = time_of(index, item);
  for (std::string& render : edit_renders(item)) {
    const auto local = guard.path(render);
    std::error_code ec;
    const auto size = local ? platform::file_size(*local, ec) : 0;
    if (!local || ec) continue;  // not cached (a folder fails too)
    const auto recorded = times_.find(render);
    // One outdated render discards those already collected, so the caller gets the item's cached
    // renders complete or an empty list.
    if (recorded == times_.end() || recorded->second != now) return {};
    renders.push_back({std::move(render), size});
  }
  return renders;
}

void EditTimes::set_aside_changed(const AlbumIndex& index, const std::vector<std::string_view>& items) {
  CacheGuard guard(cache_);
  // The time is forgotten only after the rename succeeded; otherwise the entry stays and the
  // render is still reported as changed.
  for (const std::string& render : changed(index, items))
    if (const auto local = guard.path(render); local && set_aside(*local)) times_.erase(render);
}

void EditTimes::record(const AlbumIndex& index, const std::vector<std::string_view>& items,
                       const std::vector<RemoteFile>& listed) {
  // The listed files of the renders' tree alone, not a set of a whole library's listing.
  std::unordered_set<std::string_view> on_phone;
  for (const RemoteFile& f : listed)
    if (f.path.starts_with(MUTATIONS_TREE)) on_phone.insert(f.path);
  CacheGuard guard(cache_);
  // Work on a copy, so that the comparison below can skip the write when nothing changed.
  auto times = times_;
  for (const std::string_view item : items)
    for (const std::string& render : edit_renders(item))
      if (on_phone.contains(render)) times[render] = time_of(index, item);
  RunningCount looked("cache", {"編集後の写真の記録を確認中… {n}", "checking the record of the edits… {n}"}, EDITS_EVERY,
                      times.size());
  // This also drops times just added for listed renders that did not reach the cache, such as
  // after a failed download.
  std::erase_if(times, [&](const auto& entry) {
    looked.step(entry.first);
    const auto local = guard.path(entry.first);
    return !local || !is_cached_file(*local);
  });
  looked.finish();
  if (times == times_) return;
  times_ = std::move(times);
  Json doc = Json::object();
  for (const auto& [render, time] : times_) doc[render] = time ? Json(*time) : Json(nullptr);
  // Bytes that are not valid UTF-8 in a path are replaced in the output; the default handler would
  // throw.
  platform::write_atomically(record_file(cache_), doc.dump(1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace ae
