#pragma once
// What a backup folder must hold after a run, worked out from the library alone, the way a user
// would describe it: every album's folder at its AlbumPath, holding each of its photos that is on
// the phone (and a Live Photo's movie beside it) under the file's own name (outside DCIM the
// original name the library records), with the capture time in front when date prefixes are on. Written apart from the engine's placement code on purpose:
// a model that borrowed it would agree with every fault.
#include <filesystem>
#include <map>
#include <string>

#include "engine/library/album_index.h"

namespace ae::test {

// The files an album folder must hold, each by the AssetPath of its cached file (the Live Photo
// movie's and the render's own paths for those). A name that two files of the folder share (two
// photos of one name from different folders of the phone, as a phone allows: a photo that iCloud
// Photos keeps and a shared album's copy of it, or photos of two DCIM folders) is taken by one of
// them, and each other stands under its collision name: the shared name with the device folder of
// its item as tag, "{stem}_{tag}{ext}". Which one keeps the shared name depends on the order in
// which the runs met them, so either may.
struct FolderContents {
  std::map<std::string, std::string> files;  // name -> AssetPath
  // Shared name -> AssetPath -> its collision name.
  std::map<std::string, std::map<std::string, std::string>> shared;
};

struct ExpectedAlbums {
  std::map<std::string, FolderContents> folders;  // AlbumPath -> its files
  std::map<std::string, std::string> path_of_key;  // AlbumKey -> AlbumPath
};

// `phone` is the phone's media root: an item whose file is not there (cloud-only) is placed nowhere.
// `edits`: whether the edits' renders stand beside their originals. A run that downloads nothing
// gives `cache_only`, the cache: an item whose file is not cached yet (a photo that the phone has
// just moved to a new path) is placed nowhere either.
ExpectedAlbums expected_albums(const AlbumIndex& library, const std::filesystem::path& phone, bool date_prefix,
                               bool edits, const std::filesystem::path* cache_only = nullptr);

// "YYYYmmdd_HHMMSS_" of a capture time, as the wall clock showed where the photo was taken.
std::string date_prefix_of(double capture_time);

}  // namespace ae::test
