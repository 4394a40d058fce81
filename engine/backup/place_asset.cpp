/*
 * Turns an AssetPath into the set of files that belong together in a target folder, and gives them
 * one prefix and one collision tag. place_asset asks sources what the cache holds for the item,
 * files_of turns that into pairs of AssetPath and name, and place_cached hands each pair to place
 * and records the result in the placed set. placed_names walks the same steps but only looks the
 * names up. Both share the per-item answers in sources_, so whichever comes first for an item does
 * the cache lookups and time stamping. Changed folders are noted in folders_ until the caller
 * flushes them.
 */
#include "engine/backup/place_asset.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backup/find_placed_name.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/place.h"
#include "engine/backup/placed_name.h"
#include "engine/download/edit_times.h"
#include "engine/library/edit_renders.h"
#include "engine/platform/file_system.h"
#include "engine/platform/file_times.h"
#include "engine/platform/links.h"
#include "engine/platform/path_forms.h"
#include "engine/platform/paths.h"
#include "engine/platform/rename_no_replace.h"

namespace ae {
namespace fs = std::filesystem;

// Members are set in the order the class declares them, so out_root_ copies the argument before
// folders_, the last of these, moves it away.
Placement::Placement(fs::path cache, std::optional<fs::path> out_root, const CaptureDates* dates, bool date_prefix,
                     PlacedSet* placed, PlacementPlan* plan, const OriginalNames* originals,
                     const EditedItemSet* edited)
    : cache_(std::move(cache)),
      out_root_(out_root),
      dates_(dates),
      originals_(originals),
      edited_(edited),
      date_prefix_(date_prefix),
      placed_(placed),
      plan_(plan),
      folders_(std::move(out_root), plan ? RunMode::dry_run : RunMode::backup) {}

std::optional<fs::path> Placement::cached(std::string_view rel) {
  std::optional<fs::path> src = cache_.path(rel);
  if (!src) return std::nullopt;
  // Asked before the renewed set and the disk: a render that is being fetched anew counts as
  // present although its old file is still there.
  if (plan_ && plan_->incoming.contains(std::string(rel))) return src;
  // A render of an old edit, which the download sets aside and the phone no longer lists.
  if (plan_ && plan_->renewed.contains(*src)) return std::nullopt;
  std::error_code ec;
  if (fs::exists(platform::status(*src, ec))) return src;
  return std::nullopt;
}

Placement::Sources Placement::sources(std::string_view rel, const std::optional<double>& ts) {
  // The entry goes in before the lookup, so an item without a cached file is remembered too and is
  // not looked up again. The key is a view: the text behind `rel` must outlive the Placement.
  auto [it, fresh] = sources_.try_emplace(rel);
  if (!fresh) return it->second;
  Sources& found = it->second;
  const std::optional<fs::path> file = cached(rel);
  if (!file) return found;
  found.file = true;
  std::optional<fs::path> movie;
  const std::vector<std::string> movies = live_photo_movies(rel);
  for (std::size_t i = 0; i < movies.size(); ++i) {
    if ((movie = cached(movies[i]))) {
      found.movie = static_cast<int>(i);
      break;
    }
  }
  std::vector<fs::path> stamped = {*file};
  if (movie) stamped.push_back(*movie);
  if (edited_ && edited_->contains(rel)) {
    const std::vector<std::string> renders = edit_renders(rel);
    for (std::size_t i = 0; i < renders.size(); ++i) {
      if (const std::optional<fs::path> render = cached(renders[i])) {
        // With renders 0 and 2 cached, the mask becomes 1 | 4 = 5; files_of reads the bits back by
        // the same positions.
        found.renders |= 1U << i;
        stamped.push_back(*render);
      }
    }
  }
  // Every placed name shares the cached file's times, so once a run is enough, and none for a file
  // that a run before has set already.
  if (ts && !plan_) {
    for (const fs::path& f : stamped) {
      std::error_code ec;
      if (fs::exists(platform::status(f, ec)) && !platform::modified_at(f, *ts)) platform::set_file_times(f, *ts);
    }
  }
  return found;
}

std::optional<fs::path> Placement::place_cached(const fs::path& src, const fs::path& dst_dir,
                                                std::string_view prefix, std::string_view tag,
                                                std::string_view name) {
  std::optional<fs::path> placed = place(src, dst_dir, tag, prefix, folders_, plan_, name, placed_);
  // Recorded at once, under the key that place looks up: a later item with the same bytes then
  // leaves this name alone and takes its own.
  if (placed && placed_) placed_->insert(_pkey(*placed));
  return placed;
}

std::optional<double> Placement::capture_time(std::string_view rel) const {
  if (!dates_) return std::nullopt;
  const auto it = dates_->find(rel);
  return it == dates_->end() ? std::nullopt : std::optional(it->second);
}

// Rebuilds the AssetPaths from the stored position and bits, which holds only while
// live_photo_movies and edit_renders give the same list in the same order as they gave sources.
// The first pair must be the file of `rel` itself, as place_asset takes its result from it.
std::vector<std::pair<std::string, std::string>> Placement::files_of(std::string_view rel, const Sources& src) const {
  std::optional<std::string> movie;
  if (src.movie >= 0) movie = live_photo_movies(rel)[static_cast<std::size_t>(src.movie)];
  std::vector<std::string> renders;
  if (src.renders) {
    const std::vector<std::string> all = edit_renders(rel);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (src.renders & (1U << i)) renders.push_back(all[i]);
  }
  return item_files(rel, originals_, movie, renders);
}

// Acts only when the name is no link and its file identity is among the replaced renders, so
// another file under that name stays put. The identities are fetched once per render and kept.
void Placement::move_replaced_edit_aside(std::string_view render, const fs::path& dst_dir, const std::string& placed,
                                         std::string_view tag) {
  auto [replaced, fresh] = replaced_edits_.try_emplace(std::string(render));
  if (fresh) replaced->second = replaced_edits(cache_.joined(render));
  if (replaced->second.empty()) return;
  std::error_code ec;
  const fs::path name = dst_dir / platform::from_utf8(placed);
  const std::optional<platform::NameStatus> status = platform::name_status(name, ec);
  const auto id = status && status->link == platform::LinkKind::none ? platform::file_id(name, ec) : std::nullopt;
  if (!id || std::ranges::find(replaced->second, *id) == replaced->second.end()) return;
  // For "a.jpg" with tag "T" this tries "a_T.jpg", then "a_T_2.jpg" and so on. A rename that fails
  // leads to the next name; if none succeeds, the old edit keeps its name and the new one has to
  // find another.
  for (int i = 1; i <= COLLISION_NAMES; ++i)
    if (platform::rename_no_replace(name, dst_dir / platform::from_utf8(collision_name(placed, tag, i)))) return;
}

bool Placement::place_asset(std::string_view rel, const fs::path& dst_dir) {
  const std::optional<double> ts = capture_time(rel);
  const Sources src = sources(rel, ts);
  if (!src.file) return false;
  const std::string prefix = ts && date_prefix_ ? date_prefix(*ts) : std::string();
  const std::string tag = collision_tag(rel);
  const auto files = files_of(rel, src);
  // joined makes no checks of its own; it may be used here because sources got each of these files
  // through the cache guard first.
  const bool photo_placed = place_cached(cache_.joined(rel), dst_dir, prefix, tag, files.front().second).has_value();
  for (std::size_t i = 1; i < files.size(); ++i) {
    // The movie and renders are tried even when the photo found no name. The move needs
    // photo_placed, since it renames directly in the folder and so relies on place having accepted
    // that folder.
    const auto& [asset, name] = files[i];
    // A name that shows the edit before this one makes room for the new edit: the prune then takes
    // the old one into the removed folder, and without it, the old one stays beside.
    if (photo_placed && !plan_ && is_edit_render(asset)) move_replaced_edit_aside(asset, dst_dir, prefix + name, tag);
    place_cached(cache_.joined(asset), dst_dir, prefix, tag, name);
  }
  return photo_placed;
}

// Adds nothing when the cached file has no identity to compare, or when the search ends in any
// state but linked.
void Placement::add_placed_name(const fs::path& src, const fs::path& dst_dir, const std::string& placed,
                                std::string_view tag, std::vector<fs::path>& names) {
  std::error_code ec;
  const auto id = platform::file_id(src, ec);
  if (!id) return;
  auto found = find_placed_name(*id, dst_dir, placed, tag);
  if (found.state == PlacedNameFound::State::linked) names.push_back(std::move(found.path));
}

std::vector<fs::path> Placement::placed_names(std::string_view rel, const fs::path& dst_dir) {
  std::vector<fs::path> names;
  std::error_code ec;
  // The status of the folder's own name is read without following it, so a link to a folder does
  // not pass as one.
  if (!fs::is_directory(platform::symlink_status(dst_dir, ec))) return names;
  if (out_root_) {
    const auto inside = platform::relative_form(dst_dir, *out_root_);
    if (!inside || !safe_managed_path(*out_root_, platform::utf8(*inside))) return names;
  }
  const std::optional<double> ts = capture_time(rel);
  const Sources src = sources(rel, ts);
  const fs::path file = cache_.joined(rel);
  // In a dry run, sources also reports files that are still to be downloaded; the look at the disk
  // drops those, as no name can show them yet.
  if (!src.file || (plan_ && !fs::exists(platform::status(file, ec)))) return names;
  const std::string prefix = ts && date_prefix_ ? date_prefix(*ts) : std::string();
  const std::string tag = collision_tag(rel);
  for (const auto& [asset, name] : files_of(rel, src)) add_placed_name(cache_.joined(asset), dst_dir, prefix + name, tag, names);
  return names;
}

// Passes no edited set, so cached renders are not placed along; the flush is done here because the
// Placement ends with the call.
bool place_asset(std::string_view rel, const fs::path& cache, const fs::path& dst_dir, const CaptureDates* dates,
                 bool date_prefix, PlacedSet* placed, const std::optional<fs::path>& out_root,
                 const OriginalNames* originals) {
  Placement placement(cache, out_root, dates, date_prefix, placed, nullptr, originals);
  const bool result = placement.place_asset(rel, dst_dir);
  placement.flush_changed_folders();
  return result;
}

}  // namespace ae
