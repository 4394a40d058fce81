#pragma once
// Moving files and folders inside the output folder without losing or overwriting anything: the
// moving tools of reconciliation and prune. Links and junctions are never followed, moved or
// merged into; a file that meets a different file under its name takes a numbered name.
#include <filesystem>

namespace ae {

// Moves the name `from` (a file or a folder) to `to`, never replacing anything there, also a name
// that appears meanwhile (rename_no_replace). Across volumes, and only there, copy_then_remove
// does it. False when `to` is taken; raises std::system_error on any other failure.
bool move_to_free_name(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves the file `src` (not a folder, not a link) to `dst` and returns where it now is: `dst`
// when that was free; `dst` too when `dst` is already this very file under another name, whose
// surplus name `src` is then removed; otherwise the first free numbered name "{stem}_{i}{ext}",
// i = 2 to 9999. Raises std::runtime_error ("could not find a free name for: {dst}") when every
// numbered name is taken.
std::filesystem::path move_without_loss(const std::filesystem::path& src, const std::filesystem::path& dst);

// Moves the folder `src_dir` to `dst_dir`: as a whole when nothing stands there, else entry by
// entry into the existing folder (folders merged, files through move_without_loss), removing
// `src_dir` once it is empty. A link or junction on either side is logged and left where it is;
// a folder is never merged into itself or into a folder below it (logged, nothing moves).
// Failures of a move or a listing propagate.
void _move_merge(const std::filesystem::path& src_dir, const std::filesystem::path& dst_dir);

}  // namespace ae
