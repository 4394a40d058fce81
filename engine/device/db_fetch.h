#pragma once
// Fetching the Photos database set from the phone into the application data directory, with
// resume from partial files.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/device/device_services.h"

namespace ae {

// Where the phone keeps its Photos database, in the order they are tried.
inline constexpr std::array<const char*, 2> DB_CANDIDATES = {"PhotoData/Photos.sqlite",
                                                            "PhotoData/PhotoData/Photos.sqlite"};

// The local main file of a database set, inside its folder.
inline constexpr const char* DB_FILE = "Photos.sqlite";

// Every file that belongs to the local set of main file `local`: each member, the stamp of the
// phone file it was copied from, and its partial and size files, whether they exist or not.
std::vector<std::filesystem::path> database_set_files(const std::filesystem::path& local);

// Whether the phone shows a database place; one it refuses to show counts as absent, so that the
// next place is tried.
bool db_place_shown(AfcClient& afc, const std::string& path);

// Files above this size show a progress line, "db" progress and their closing time.
inline constexpr std::uint64_t LARGE_FILE = 20971520;

// Copies one phone file to `local` through its partial file, resuming when the partial file
// belongs to the same phone file. The local file is complete on return.
void pull_one(AfcClient& afc, const std::string& remote, const std::filesystem::path& local, const std::string& label);

// Fetches Photos.sqlite with its "-wal" and "-shm" companions as one set, unless the local set
// still matches the phone's. Returns the local main file.
std::filesystem::path pull_photos_db(AfcClient& afc, const std::filesystem::path& dbdir, bool refresh = false);

}  // namespace ae
