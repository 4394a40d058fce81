#pragma once
// The application data directory: beside the executable when that folder is writable, else a
// folder in the user's local data area. Computed once per process.
#include <filesystem>

namespace ae {

inline constexpr const char* APP_DIR_FALLBACK_NAME = "OrvanelAlbumBackup";

std::filesystem::path app_dir();

// The choice app_dir() makes for a given executable folder: probe it with an exclusive write;
// on an operating-system error use the fallback folder (created when missing). No probe file
// is left behind.
std::filesystem::path choose_app_dir(const std::filesystem::path& exe_dir);

}  // namespace ae
