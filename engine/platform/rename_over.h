#pragma once
// Putting a finished file in place under its final name.
#include <filesystem>

namespace ae::platform {

// Renames `from` to `to` in one step, replacing a file already there. Raises std::system_error
// with the system's own code, so that the retry rules see what really happened: on Windows the
// standard library reports a sharing violation (a scanner holding the fresh file) as a generic
// I/O error, which would end the run instead of being waited out.
void rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ae::platform
