#pragma once
// A copy of a file that carries what a hard link would have shared: content, permission bits and
// file times.
#include <filesystem>

namespace ae::platform {

// Copies `from` into the new file `to`, created exclusively (never through a link, never over
// anything): the content, the permission bits and the modification time, on POSIX the access time
// too; the copy's data is on the disk when it returns, ready for its final name. Throws
// std::system_error or std::filesystem::filesystem_error; a partly written `to` is
// left for the caller to remove.
void copy_new_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the existing folder `to` the attributes of the folder `from`: the permission bits and the
// modification time, on Windows the access time and the read-only, hidden, system, archive and
// not-indexed attributes. Throws std::system_error or std::filesystem::filesystem_error.
void copy_folder_attributes(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ae::platform
