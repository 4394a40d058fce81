/*
 * Works out from the database the names that the backup placed and looks for them on disk by file
 * identity, without reading any content. verify_names parses the database into an index,
 * for_each_target walks it and hands over pairs of folder and asset, and NameCheck turns each pair
 * into file names and adds findings. The choices come from the record of the last backup, not from
 * the options of this run, so a setting changed since then causes no false findings.
 */
#include "engine/run/verify_names.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/backup/find_placed_name.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/placed_name.h"
#include "engine/library/edit_renders.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/frame/progress_pace.h"
#include "engine/library/parse_albums.h"
#include "engine/platform/file_system.h"
#include "engine/platform/links.h"
#include "engine/platform/paths.h"
#include "engine/run/backup_layout.h"

namespace ae {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t COUNTER_EVERY = 5000;

// None when the library has no date for the asset; its names then carry no date prefix, and the
// layout is asked for a folder without a date.
std::optional<double> capture_time(const AlbumIndex& index, std::string_view asset) {
  const auto it = index.dates.find(asset);
  return it == index.dates.end() ? std::nullopt : std::optional(it->second);
}

// Calls `check(folder, asset)` for every (folder, AssetPath) pair the backup placed, in the order
// it placed them, each once. Nothing is collected: a folder's path lives only while its names are
// checked.
template <class Check>
void for_each_target(const fs::path& out, const LastBackup& backup, const AlbumIndex& index, Check&& check) {
  // Cleared for each folder: an asset in two albums is checked in both, but one listed twice in
  // the same album only once.
  std::unordered_set<std::string_view> in_folder;
  for (const auto& [album, members] : index.albums) {
    const fs::path folder = out / platform::from_utf8(album);
    in_folder.clear();
    for (const std::string_view asset : members)
      if (in_folder.insert(asset).second) check(folder, asset);
  }
  // The shared albums' members, once each in their folder; they are in no other folder.
  if (!backup.names.shared.empty()) {
    const fs::path root = out / platform::from_utf8(backup.names.shared);
    for (const auto& [name, members] : index.shared_albums) {
      const fs::path folder = root / platform::from_utf8(name);
      in_folder.clear();
      for (const std::string_view asset : members)
        if (in_folder.insert(asset).second) check(folder, asset);
    }
  }
  in_folder = {};
  const ShownItems shown = shown_items(index);
  const BackupLayout layout(out, backup.names);
  for (const std::string_view asset : shown.unsorted) check(layout.unsorted(capture_time(index, asset)), asset);
  for (const BurstGroup& burst : shown.bursts) {
    const fs::path folder = layout.burst(burst);
    for (const std::string_view frame : burst.frames) check(folder, frame);
  }
  for (const std::string& asset : index.all_files) {
    const auto types = index.media.find(asset);
    // Files without a media type, and files that are not among the shown library items, have no
    // media-type names to check.
    if (types == index.media.end() || !shown.library.contains(asset)) continue;
    for (auto type = types->second.begin(); type != types->second.end(); ++type) {
      // Searches only the part of the list before this type: in [a, b, a] the second a finds the
      // first and is skipped, so the name is not counted twice.
      if (std::find(types->second.begin(), type, *type) != type) continue;  // listed twice
      if (std::ranges::find(backup.media_types, *type) == backup.media_types.end()) continue;
      // The layout may give no folder for a type; there is no name to look for then.
      if (const auto folder = layout.media(*type, capture_time(index, asset))) check(*folder, asset);
    }
  }
  const auto flat = [&](const fs::path& folder, const std::vector<std::string_view>& items) {
    for (const std::string_view asset : items) check(folder, asset);
  };
  if (backup.favorites) flat(layout.favorites(), shown.favorites);
  if (backup.hidden_folder) flat(layout.hidden(), shown.hidden);
}

// Checks the names of one asset in one folder at a time and keeps the running count. The backup
// record, the index and the findings are held by reference and must outlive it. The count is of
// names, not assets: a photo with a Live Photo movie can add more than one.
class NameCheck {
 public:
  NameCheck(const BackupFolders& folders, const LastBackup& backup, const AlbumIndex& index, Findings& findings)
      : out_(folders.out), cache_(folders.cache), backup_(backup), index_(index), findings_(findings) {}

  // The names of one asset (its Live Photo movie and its edits too) in one folder.
  void asset(const fs::path& folder, std::string_view asset) {
    // Left out before anything is counted. A recorded file that is gone is already a finding of
    // the cache check, so its names are not reported as well.
    if (!cached(asset)) return;
    const auto ts = capture_time(index_, asset);
    const std::string prefix = ts && backup_.date_prefix ? date_prefix(*ts) : std::string();
    // Made from the asset's own path and used for its movie and edits too, so that all files of
    // one item share one collision tag.
    const std::string tag = collision_tag(asset);
    std::optional<std::string> movie;
    // The candidates are tried in order and the first one in the cache is taken, so an item has at
    // most one movie here.
    for (const std::string& movie_path : live_photo_movies(asset)) {
      if (cached(movie_path)) {
        movie = movie_path;
        break;
      }
    }
    std::vector<std::string> renders;
    // Edits are looked for only when the backup placed them and the index marks the asset as
    // edited; those not in the cache are left out.
    if (backup_.edits && index_.edited.contains(asset))
      for (std::string& render : edit_renders(asset))
        if (cached(render)) renders.push_back(std::move(render));
    for (const auto& [file, placed] : item_files(asset, &index_.original_names, movie, renders))
      name(*cached(file), folder, prefix + placed, tag);
  }

  std::size_t checked() const { return checked_; }

  // Closes the running count, when one was shown.
  void finish() {
    // Ends the line that the \r counts kept rewriting, so that the next log text starts on a line
    // of its own.
    if (counted_) counter("\n");
  }

 private:
  // The path of a cached file, or none when the guard refuses the path or no plain file stands
  // there. A link counts as none, since it is not followed.
  std::optional<fs::path> cached(std::string_view asset) {
    auto src = cache_.path(asset);
    std::error_code ec;
    if (!src || !fs::is_regular_file(platform::symlink_status(*src, ec))) return std::nullopt;
    return src;
  }

  // The placed name or, when another file holds it, the first collision name that is free or
  // this file: the search that placing makes.
  void counter(const char* end) {
    log(t("\r   名前の確認 " + std::to_string(checked_), "\r   names checked " + std::to_string(checked_)), end);
    counted_ = true;
  }

  // Compares file ids, not content: a copy with the very same bytes has an id of its own and is
  // reported as unlinked.
  void name(const fs::path& src, const fs::path& folder, const std::string& placed, std::string_view tag) {
    if (pace_.due(++checked_)) counter("");
    std::error_code ec;
    const auto id = platform::file_id(src, ec);
    // Findings show the plain placed name, even when the search went on to collision names.
    const std::string shown = platform::utf8((folder / platform::from_utf8(placed)).lexically_relative(out_));
    // When the cached file's id cannot be read nothing can be matched, and the name is reported as
    // unlinked, not as missing.
    const auto found = id ? find_placed_name(*id, folder, placed, tag) : PlacedNameFound{PlacedNameFound::State::other, {}};
    if (found.state == PlacedNameFound::State::linked) return;
    if (found.state == PlacedNameFound::State::missing) {
      findings_.push_back({FindingKind::missing, shown, t("名前がありません", "the name is gone")});
      return;
    }
    findings_.push_back({FindingKind::unlinked, shown,
                         t("別のファイルです（キャッシュのファイルへのリンクではありません）",
                           "another file stands there, not a link to the cached file")});
  }

  fs::path out_;
  CacheGuard cache_;
  const LastBackup& backup_;
  const AlbumIndex& index_;
  Findings& findings_;
  std::size_t checked_ = 0;
  ProgressPace pace_{COUNTER_EVERY};
  bool counted_ = false;
};

}  // namespace

std::size_t verify_names(const BackupFolders& folders, const LastBackup& backup, const fs::path& database,
                         Findings& findings) {
  // Errors from parsing are not caught here: a database that cannot be read ends the verify
  // instead of becoming a finding.
  const AlbumIndex index = parse_albums(database);
  NameCheck check(folders, backup, index, findings);
  for_each_target(folders.out, backup, index, [&](const fs::path& folder, std::string_view asset) { check.asset(folder, asset); });
  check.finish();
  return check.checked();
}

}  // namespace ae
