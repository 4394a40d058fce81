#include "engine/backup/place.h"

#include <string>
#include <system_error>

#include "engine/backup/already_placed.h"
#include "engine/backup/link_or_copy.h"
#include "engine/backup/path_guards.h"
#include "engine/backup/placed_name.h"
#include "engine/backup/same_photo.h"
#include "engine/platform/file_system.h"
#include "engine/platform/links.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

// A run with prefixes off left the file under its bare name; a run with them on shows it under the
// dated name only. Only a second name of this very file goes: a link the user made stays.
// True when it removed the name.
bool retire_undated_name(const fs::path& undated, const platform::FileId& src_id) {
  std::error_code ec;
  if (platform::file_id(undated, ec) != src_id) return false;
  const std::optional<platform::NameStatus> status = platform::name_status(undated, ec);
  if (!status || status->link != platform::LinkKind::none) return false;
  platform::remove(undated);
  return true;
}

struct FreeName {
  fs::path path;
  bool already = false;  // the name already shows the file
};

// Whether the name shows the file already: it is the file, a copy that an earlier placement made,
// or the same photo from the cached file of an AssetPath that the phone no longer uses, which a
// backup (not a dry run) makes a link to the file.
bool shows_file(const fs::path& candidate, const fs::path& src, bool dry_run, const PlacedSet* placed) {
  if (placed_copy(candidate, src)) return true;
  if (placed && placed->contains(_pkey(candidate))) return false;  // another item's, this run
  if (!same_photo_elsewhere(candidate, src)) return false;
  return dry_run || relink(src, candidate);
}

// The first of the placed name and its collision names that is free (a dangling link counts as
// free) or already shows the file.
std::optional<FreeName> find_name(const fs::path& folder, const fs::path& src,
                                  const std::optional<platform::FileId>& src_id, const std::string& placed_name,
                                  std::string_view tag, bool dry_run, const PlacedSet* placed) {
  for (int i = 0; i <= COLLISION_NAMES; ++i) {
    fs::path candidate = folder / platform::from_utf8(i == 0 ? placed_name : collision_name(placed_name, tag, i));
    std::error_code ec;
    const std::optional<platform::FileId> id = platform::file_id(candidate, ec);
    if (!id && !ec) return FreeName{std::move(candidate), false};
    if (id && src_id && (*id == *src_id || shows_file(candidate, src, dry_run, placed)))
      return FreeName{std::move(candidate), true};
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> place(const fs::path& src, const fs::path& dst_dir, std::string_view tag,
                              std::string_view prefix, TargetFolders& folders, PlacementPlan* plan,
                              std::string_view name, const PlacedSet* placed) {
  const std::optional<fs::path> folder = folders.open(dst_dir);
  if (!folder) return std::nullopt;
  std::error_code ec;
  // A dry run also places the files that the download would bring, the new edits of cached renders
  // too; no name can show those yet.
  std::optional<platform::FileId> src_id;
  if (!plan || !plan->renewed.contains(src)) src_id = platform::file_id(src, ec);
  if (!src_id && (ec || !plan)) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    throw fs::filesystem_error("cannot read the cached file", src, ec);
  }
  const std::string base = name.empty() ? platform::utf8(src.filename()) : std::string(name);
  if (!prefix.empty() && !plan && retire_undated_name(*folder / platform::from_utf8(base), *src_id))
    folders.changed(*folder);
  const std::string placed_name = std::string(prefix) + base;
  for (;;) {
    std::optional<FreeName> free = find_name(*folder, src, src_id, placed_name, tag, plan != nullptr, placed);
    if (!free) return std::nullopt;
    if (free->already) return std::move(free->path);
    if (plan) {
      ++plan->new_names;
      return std::move(free->path);
    }
    if (link_or_copy(src, free->path) == PutOutcome::placed) {
      folders.changed(*folder);
      return std::move(free->path);
    }
  }
}

std::optional<fs::path> place(const fs::path& src, const fs::path& dst_dir, std::string_view tag,
                              std::string_view prefix, const std::optional<fs::path>& out_root, std::string_view name) {
  TargetFolders folders(out_root);
  auto placed = place(src, dst_dir, tag, prefix, folders, nullptr, name);
  folders.flush_changed();
  return placed;
}

}  // namespace ae
