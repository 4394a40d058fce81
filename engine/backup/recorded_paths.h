#pragma once
// Album folders named by the state file, which may have been edited by hand: confined like every
// path from outside, and never the output root itself or one of the engine's own entries in it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/backup/state_file.h"

namespace ae {

// The folder that a recorded AlbumPath names under `out`, or nothing when that value is no text,
// fails safe_managed_path, is the output root itself, or begins with the cache, the staging
// folder, the state file or the removed folder (in either language).
std::optional<std::filesystem::path> recorded_album_folder(const std::filesystem::path& out, const Json& recorded);

// The recorded value as the user reads it in a message: the text itself, other values as JSON.
std::string recorded_text(const Json& recorded);

// One album of a state record, as reconciliation, the prune and --verify take it.
struct RecordedAlbum {
  std::string key;
  // The recorded AlbumPath as the user reads it (a shared album's below the current language's
  // shared-albums folder); empty when the record holds no text, or an empty one.
  std::string path;
  // The folder it names, or nothing when recorded_album_folder refuses it, or a shared album's
  // record is no single folder name the engine would give (one that climbs or holds a separator
  // could name one of the user's albums).
  std::optional<std::filesystem::path> folder;
  // The value as the user reads it in a message.
  std::string text;
};

// Every album of the record: those of "albums", then those of "shared_albums", each in its order.
std::vector<RecordedAlbum> recorded_albums(const std::filesystem::path& out, const StateRecord& record);

// "   ⚠ ignored a suspicious path in the previous record: {path}"
void log_suspicious_record(const std::string& path);

}  // namespace ae
