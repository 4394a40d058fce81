#pragma once
// Guards against writing, recursing or moving through a link that the user put into the output
// folder. The engine itself never creates links or junctions, so every one it meets is a boundary.
#include <filesystem>

namespace ae {

// Whether the name itself is a symbolic link or a junction, tested without following it. A name
// that does not exist, or whose status cannot be read, is not.
bool is_linkish(const std::filesystem::path& path);

// Whether the path itself or one of its ancestors below `stop` is link-ish. The stop is never
// tested, so a root that is itself a link passes; without a stop (empty), or for a path that does
// not lie below it, the walk goes up to the top of the drive. Never raises on bad input.
bool has_linkish_ancestor(const std::filesystem::path& path, const std::filesystem::path& stop = {});

// Call right before a file with a fixed or derived name is opened for writing or appending. A
// link, junction or extra hard link at that name would let the write reach another file, so the
// name alone is removed (a link's target and the data of other hard links stay). A missing name
// or an ordinary file with one link is left as it is.
// Throws std::system_error with EEXIST, nothing touched, when such a name leads to a directory;
// std::filesystem::filesystem_error when the status cannot be read or the removal fails.
void _drop_link_before_write(const std::filesystem::path& path);

}  // namespace ae
