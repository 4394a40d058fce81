#pragma once
// What stands in a folder, read without following links.
#include <filesystem>
#include <vector>

namespace ae {

// Whether anything stands under the name, a dangling link included. A status that cannot be read
// counts as taken: nothing is moved onto a name that cannot be checked.
bool name_taken(const std::filesystem::path& p);

// The entries of a folder in the order in which the platform lists them, read whole before the
// caller moves any of them.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& dir);

}  // namespace ae
