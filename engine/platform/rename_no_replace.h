#pragma once
// Moving a name to a new one without ever replacing what stands there.
#include <filesystem>

namespace ae::platform {

// Renames `from` (a file or a folder) to `to` in one step, unless something already stands under
// `to` (a dangling link too): then false, both names untouched. Where the file system cannot refuse
// a replacing rename by itself, a file goes by link and unlink, and a folder by a test right before
// the rename. Throws std::system_error (with the system's own code, EXDEV or ERROR_NOT_SAME_DEVICE
// across drives) for every other failure. A rename made is durable by the rule of
// engine/platform/final_name.h; a file's data must be on the disk before.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ae::platform
