#pragma once
// The std::filesystem operations that the engine applies to the output folder, the cache and the
// data folder, each with the meaning of the library's function of the same name, made to work
// past 260 characters on Windows. There the C++ library's own go through the C runtime, which
// takes neither longer paths nor the "\\?\" form; these use the system's calls on that form.
// Elsewhere they are the library's own.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace ae::platform {

// What the name leads to, following links. As in the library, `ec` is set when nothing stands
// there (not_found) as well as when the status cannot be read (none, and the throwing form throws).
// On Windows a link or junction that leads nowhere is not_found.
std::filesystem::file_status status(const std::filesystem::path& p, std::error_code& ec) noexcept;
std::filesystem::file_status status(const std::filesystem::path& p);

// The name itself. On Windows a symbolic link or junction is a symlink; other reparse points
// (cloud placeholders and the like) are what they hold, a file or a folder.
std::filesystem::file_status symlink_status(const std::filesystem::path& p, std::error_code& ec) noexcept;
std::filesystem::file_status symlink_status(const std::filesystem::path& p);

// The size of the file the name leads to; static_cast<uintmax_t>(-1) with `ec` set on failure.
std::uintmax_t file_size(const std::filesystem::path& p, std::error_code& ec) noexcept;

// The modification time of what the name leads to; file_time_type::min() with `ec` set on failure.
std::filesystem::file_time_type last_write_time(const std::filesystem::path& p, std::error_code& ec) noexcept;

// Removes a file, a link or an empty folder (a link as a name, never what it leads to). False when
// nothing stood there.
bool remove(const std::filesystem::path& p, std::error_code& ec) noexcept;
bool remove(const std::filesystem::path& p);

// Creates the folder; false when a folder stands there already.
bool create_directory(const std::filesystem::path& p);

// Creates the folder and every missing one above it; false when the folder stood there already.
bool create_directories(const std::filesystem::path& p);

}  // namespace ae::platform
