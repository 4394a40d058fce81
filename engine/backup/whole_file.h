#pragma once
// Files in the output root that must never be half-written: the state file and the journal of
// folder moves. A crash leaves either the old file or the new one, whole.
#include <filesystem>
#include <string_view>

namespace ae {

// Writes `text` to a fresh temporary (the target's name followed by ".tmp"), forces it to the disk
// and renames it over `target` in one step. A link or extra hard link under the temporary's name
// is dropped first and a leftover temporary file is replaced, so nothing outside the folder is
// written through; a link under the target's name is replaced, never followed. Raises on failure,
// leaving the target as it was.
void replace_whole_file(const std::filesystem::path& target, std::string_view text);

}  // namespace ae
