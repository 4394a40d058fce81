#pragma once
// The soak's checks of a whole backup folder after a run. Each returns the faults it found, one
// line each, empty when all is well.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/backup_run/soak_model.h"

namespace ae::test {

struct TreeEntry {
  bool folder = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t mtime_ns = 0;
  std::uintmax_t size = 0;
  bool operator==(const TreeEntry&) const = default;
};
using TreeListing = std::map<std::string, TreeEntry>;  // relative path with "/" -> entry, links not followed

TreeListing list_tree(const std::filesystem::path& root);

// Every album folder holds its expected files, each the very cached file. `exact`: nothing else
// either (after a run with prune; without it, names that vanished from an album stay).
// `single_names`: no photo of the album under a second name either (with date prefixes on, the
// undated name of an earlier run is retired, though not an undated collision name; without them,
// the dated names stay until a prune).
std::vector<std::string> album_faults(const std::filesystem::path& out, const std::filesystem::path& cache,
                                      const ExpectedAlbums& expected, bool exact, bool single_names);

// Where a folder of the last run is to be found after this one: an album's folder follows the
// album, and the special folders follow the language.
struct FolderMoves {
  std::map<std::string, std::string> albums;                  // old AlbumPath -> new one
  std::vector<std::pair<std::string, std::string>> prefixes;  // special folders: old -> new, deepest first
  std::string removed;                                        // the removed folder after the run
  // The hidden folder after the run: a hidden photo's names leave the other folders for it.
  std::string hidden;
  std::string follow(const std::string& folder) const;
};
// The removed folder, unsorted root, media-type root with the media-type folders, the hidden, the
// favourites and the shared albums' folder in `lang`.
struct SpecialFolders {
  std::string unsorted, removed, media, hidden, favorites, shared;
  std::vector<std::string> media_types;  // in the order of the engine's type list
};
SpecialFolders special_folders(const std::string& lang);
FolderMoves folder_moves(const std::map<std::string, std::string>& old_path_of_key,
                         const std::map<std::string, std::string>& new_path_of_key, const std::string& old_lang,
                         const std::string& new_lang);

// Every file that was in the backup folder before (its records in the root and beside the cache's
// DCIM aside, which are rewritten by design) is still there by identity, in its followed folder or
// in the removed folder (or, for a photo hidden since, in the hidden folder); or, for a photo that
// the phone moved, under its name again while the file it was stays in the cache.
std::vector<std::string> lost_files(const TreeListing& before, const TreeListing& after, const FolderMoves& moves);

// Scratch and resume files, the staging folder, journals, probes.
std::vector<std::string> leftovers(const TreeListing& tree);

// What a second run changed: names, identities, sizes and times of files, folder names; the
// records that every run rewrites are compared by content.
std::vector<std::string> changes(const std::filesystem::path& out, const TreeListing& before,
                                 const std::map<std::string, std::string>& records_before, const TreeListing& after);
// The contents of those records.
std::map<std::string, std::string> records(const std::filesystem::path& out, const TreeListing& tree);

}  // namespace ae::test
