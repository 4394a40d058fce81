#include "engine/download/phone_listing.h"

#include "engine/backup/path_guards.h"
#include "engine/download/size_text.h"
#include "engine/frame/cancel.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"
#include "engine/library/asset_trees.h"
#include "engine/library/edit_renders.h"
#include "engine/platform/file_system.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

// Names that could step out of a folder or hide a separator.
bool unusable_name(const std::string& name) {
  return name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
}

// The size of the cached copy of a file, when the fast mode may trust it.
std::optional<std::uint64_t> cached_size(CacheGuard& cache, const std::string& name, const std::string& path) {
  if (name.find('.') == std::string::npos) return std::nullopt;
  const auto local = cache.path(path);
  if (!local) return std::nullopt;
  // One status read: file_size fails for anything but a regular file (a folder, a missing name).
  std::error_code ec;
  const auto size = platform::file_size(*local, ec);
  if (ec) return std::nullopt;
  return size;
}

// The entry's details; none when it went away since its folder was listed (a photo deleted
// while a long listing runs).
std::optional<DeviceStat> stat_if_present(AfcClient& afc, const std::string& path) {
  try {
    return afc.stat(path);
  } catch (const DeviceError& e) {
    if (e.fault() == DeviceFault::not_found) return std::nullopt;
    throw;
  }
}

// What one listing shares across its folders.
struct Walk {
  AfcClient& afc;
  CacheGuard* cache;
  ScanStats& stats;
  std::vector<RemoteFile>& out;
  bool counter = false;  // whether the running count is logged
  ProgressPace pace{LISTING_COUNTER_EVERY};
  bool counted = false;  // whether a running count stands on the current line

  void add(std::string path, std::uint64_t size) {
    out.push_back({std::move(path), size});
    if (counter && pace.due(++stats.listed)) report(out.back().path);
  }

  void report(const std::string& where) {
    const std::string n = std::to_string(stats.listed), f = std::to_string(stats.folders);
    log(t("\r   一覧を取得中… " + n + " ファイル・フォルダ " + f + " 個", "\r   listing… " + n + " files, " + f + " folders"), "");
    _progress("scan", stats.listed, 0, 0, 0, where);
    counted = true;
  }

  void folder(const std::string& path, bool recursive);

  // A folder that went away between its stat (or the library's naming it) and its listing is
  // skipped like a vanished file. Only its own listing can still fail that way: everything below
  // it is looked up the same way.
  void folder_if_present(const std::string& path, bool recursive) {
    try {
      folder(path, recursive);
    } catch (const DeviceError& e) {
      if (e.fault() != DeviceFault::not_found) throw;
    }
  }
};

void Walk::folder(const std::string& path, bool recursive) {
  _check_cancel();
  ++stats.folders;
  if (counter && pace.due()) report(path);
  // A render folder holds the edit's recipe and working files beside the renders: only the renders
  // are asked about.
  const bool renders_only = path.starts_with(std::string(MUTATIONS_TREE) + "/");
  for (const std::string& name : afc.listdir(path)) {
    if (unusable_name(name)) continue;
    std::string entry = path + "/" + name;
    if (renders_only && !is_edit_render(entry)) continue;
    if (cache) {
      if (const auto size = cached_size(*cache, name, entry)) {
        add(std::move(entry), *size);
        ++stats.skipped;
        continue;
      }
    }
    const auto st = stat_if_present(afc, entry);
    // A link is no file of its own and is not followed: what it leads to is listed where it lies,
    // when that is a folder the listing visits.
    if (!st || st->is_link) continue;
    if (!st->is_dir)
      add(std::move(entry), st->size);
    else if (recursive)
      folder_if_present(entry, true);
  }
}

}  // namespace

std::vector<RemoteFile> scan_remote(AfcClient& afc, const std::string& path, const std::optional<fs::path>& cache,
                                    ScanStats* stats) {
  ScanStats own;
  std::vector<RemoteFile> out;
  // One guard for the whole listing: the cache's own resolved form is worked out once, not per file.
  std::optional<CacheGuard> guard;
  if (cache) guard.emplace(*cache);
  Walk{afc, guard ? &*guard : nullptr, stats ? *stats : own, out}.folder(path, true);
  return out;
}

std::vector<RemoteFile> list_phone_files(AfcClient& afc, const std::vector<std::string>& outside_dcim,
                                         const std::optional<fs::path>& cache, const std::vector<RemoteFile>& known) {
  log(t("   iPhone内の写真一覧を取得中…（数分かかることがあります）", "   Listing photos on the iPhone… (this can take a few minutes)"));
  _progress("scan", 0, 0, 0, 0, "");
  ScanStats stats;
  std::vector<RemoteFile> files;
  std::optional<CacheGuard> guard;
  if (cache) guard.emplace(*cache);
  Walk walk{afc, guard ? &*guard : nullptr, stats, files, true};
  walk.folder(std::string(DCIM_TREE), true);
  for (const std::string& folder : outside_dcim) walk.folder_if_present(folder, false);
  for (const RemoteFile& f : known) walk.add(f.path, f.size);
  stats.skipped += known.size();
  if (walk.counted) log();  // ends the running count
  if (stats.skipped > 0) {
    const std::string n = std::to_string(stats.skipped);
    log(t("   （取得済みの " + n + " ファイルは問い合わせを省略しました）",
          "   (skipped device queries for " + n + " already-downloaded files)"));
  }
  std::uint64_t total = 0;
  for (const RemoteFile& f : files) total += f.size;
  const std::string count = std::to_string(files.size());
  const std::string gb = gib_text(total);
  log(t("   本体にある写真・動画 " + count + " ファイル / 合計 " + gb + " GB",
        "   " + count + " photos/videos on device, " + gb + " GB total"));
  _event("counts", "{\"bytes\": " + std::to_string(total) + "}");
  return files;
}

}  // namespace ae
