#pragma once
// Listing and walking folders without ever entering a link. On Windows through FindFirstFileExW
// on "\\?\" paths, which, unlike the C++ library's iterators there, works past 260 characters and
// reports reparse points without following them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace ae::platform {

enum class EntryKind { file, folder, link };

// What a Windows entry's attributes make of it, whatever its reparse tag: any reparse point (a symbolic link,
// a junction, a cloud placeholder, or a reparse point without a tag as Wine shows a POSIX link) is
// a link and is never entered; a directory otherwise is a folder; everything else a file.
EntryKind entry_kind(std::uint32_t attributes);

struct FolderEntry {
  std::filesystem::path name;  // the entry's own name, no folder part
  EntryKind kind;
};

// The entries of one folder, "." and ".." left out, in the order the system gives them. Throws
// std::filesystem::filesystem_error when the folder cannot be listed.
std::vector<FolderEntry> list_folder(const std::filesystem::path& folder);

// Calls `visit` for every entry below `root` with its path relative to the root, parents before
// their contents, and enters plain folders only. A folder that cannot be listed throws as above.
void walk_folder(const std::filesystem::path& root,
                 const std::function<void(const std::filesystem::path& relative, EntryKind kind)>& visit);

}  // namespace ae::platform
