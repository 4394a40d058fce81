#pragma once
// What a verify can check of the album names when it has no database copy to work them out from:
// that every album folder of the state file still stands.
#include <cstddef>
#include <filesystem>

#include "engine/run/verify_findings.h"

namespace ae {

// Adds a finding for each album folder that the state file in `out` records and that is no longer
// a folder. Recorded paths that no backup could have written are skipped with a ⚠ line. Returns the
// number of album folders checked.
std::size_t verify_album_folders(const std::filesystem::path& out, Findings& findings);

}  // namespace ae
