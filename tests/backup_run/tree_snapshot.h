#pragma once
// A backup folder as a user would compare two of them: every file's name, size and the names it
// shares its bytes with.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace ae::test {

// One file of a tree as a user would compare it.
struct FileFacts {
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;  // only for files with several names: the others carry download times
  std::string link_group;     // the smallest name sharing the file, "" when it has only this one
  bool operator==(const FileFacts&) const = default;
};
using Tree = std::map<std::string, FileFacts>;  // relative path -> facts

// Every file below `root` (folders by their files only), as relative paths with "/".
Tree snapshot(const std::filesystem::path& root);
// Lines that differ between two trees, for failure messages.
std::string tree_difference(const Tree& expected, const Tree& actual);

}  // namespace ae::test
