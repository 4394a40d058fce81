#pragma once
// Placing one cached file into one folder under a collision-free name.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/backup/placed_set.h"
#include "engine/backup/run_mode.h"
#include "engine/backup/target_folders.h"

namespace ae {

// Puts the cached file `src` into `dst_dir` as "{prefix}{name}" (the name defaults to the cached
// file's own) and returns the path it now
// stands under there, or nothing when the folder is refused (one line logged; see TargetFolders)
// or when the placed name and all 99 collision names hold other files (no line).
//
// With a prefix, the undated name of the same file (from a run without prefixes) is taken away;
// a different file under that name stays. A name that already shows the file (see already_placed)
// is returned as it is; so is one that shows the same photo from a cached file the phone no longer
// names (see same_photo), after it has become a link to `src`, unless this run placed that name
// already (`placed`): two items of the same bytes then keep a name each. Otherwise the first free name of: the placed name, "{stem}_{tag}{ext}",
// "{stem}_{tag}_2{ext}" ... "_99", receives a hard link, or a copy where no link can be made. A
// name that appears while it is being taken starts the search again; nothing is ever replaced but
// a dangling symbolic link. Throws on file-system failures (creating the folder, removing the
// undated name, the copy). The folder's new and removed names are on the disk when it returns.
std::optional<std::filesystem::path> place(const std::filesystem::path& src, const std::filesystem::path& dst_dir,
                                           std::string_view tag, std::string_view prefix = {},
                                           const std::optional<std::filesystem::path>& out_root = std::nullopt,
                                           std::string_view name = {});

// The same, with the folder verdicts kept in `folders` (for a caller that places many files), where
// the folder is noted as changed for the caller's flush (TargetFolders::flush_changed).
// With a `plan` (a dry run) nothing is linked, copied or removed: `src` may be a file that the
// download would bring, the name that would be created is counted in the plan and returned.
std::optional<std::filesystem::path> place(const std::filesystem::path& src, const std::filesystem::path& dst_dir,
                                           std::string_view tag, std::string_view prefix, TargetFolders& folders,
                                           PlacementPlan* plan = nullptr, std::string_view name = {},
                                           const PlacedSet* placed = nullptr);

}  // namespace ae
