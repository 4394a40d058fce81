#pragma once
// Album folders named by the state file, which may have been edited by hand: confined like every
// path from outside, and never the output root itself or one of the engine's own entries in it.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/backup/state_file.h"

namespace ae {

// The folder that a recorded AlbumPath names under `out`, or nothing when that value is no text,
// fails safe_managed_path, is the output root itself, or begins with the cache, the staging
// folder, the state file or the removed folder (in either language).
std::optional<std::filesystem::path> recorded_album_folder(const std::filesystem::path& out, const Json& recorded);

// The recorded value as the user reads it in a message: the text itself, other values as JSON.
std::string recorded_text(const Json& recorded);

// "   ⚠ ignored a suspicious path in the previous record: {path}"
void log_suspicious_record(const std::string& path);

}  // namespace ae
