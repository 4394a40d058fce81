#pragma once
// Path facilities that std::filesystem lacks or that differ between Windows and POSIX.
#include <filesystem>
#include <string>
#include <string_view>

namespace ae::platform {

// The platform's path-case normalization of a name: on Windows lower case with forward slashes
// turned into backslashes, elsewhere the name unchanged.
std::string normcase(std::string_view name);

// The folder that holds the running executable.
std::filesystem::path executable_dir();

// The user's local application data area: LOCALAPPDATA when set and not empty, else the home
// directory.
std::filesystem::path local_app_data();

// UTF-8 text of a path, on every platform.
std::string utf8(const std::filesystem::path& p);
std::filesystem::path from_utf8(std::string_view text);

}  // namespace ae::platform
