#pragma once
// File times set from a capture time.
#include <filesystem>

namespace ae::platform {

// Sets the access and modification times of the file (following links) to `seconds` since
// 1970-01-01 UTC, fraction included. False when the time cannot be represented or the system
// refuses; never throws.
bool set_file_times(const std::filesystem::path& p, double seconds) noexcept;

// Whether the file's modification time (following links) is already exactly what set_file_times
// sets for `seconds`, so that setting it again would change nothing but the file's change time.
// False when it cannot be read. The access time, which reading the file may move, is not asked.
bool modified_at(const std::filesystem::path& p, double seconds) noexcept;

}  // namespace ae::platform
