#pragma once
// A move to another volume, where no rename can do it: the file or folder is copied to the free
// name and the source goes only once the whole copy is complete.
#include <filesystem>

namespace ae {

// Copies `from` (a file, or a folder as a whole tree) to `to`, then removes `from`. Nothing below
// `from` is followed: a link is copied as a link and removed as a name. The copy is created
// exclusively; std::system_error with EEXIST when `to` is taken, and then nothing is touched.
// Any other failure removes the partial copy, leaves `from` whole, and propagates.
void copy_then_remove(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ae
