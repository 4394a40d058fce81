#pragma once
// File times set from a capture time.
#include <filesystem>

namespace ae::platform {

// Sets the access and modification times of the file (following links) to `seconds` since
// 1970-01-01 UTC, fraction included. False when the time cannot be represented or the system
// refuses; never throws.
bool set_file_times(const std::filesystem::path& p, double seconds) noexcept;

}  // namespace ae::platform
