#pragma once
// Small folder trees written and read back whole, so a test can state a whole output folder.
#include <filesystem>
#include <map>
#include <string>

namespace ae::test {

// Relative path ("/"-separated) → content. A path ending in "/" is a folder; a value beginning
// with "-> " in a tree read back is a symbolic link and its target.
using Tree = std::map<std::string, std::string>;

// Writes every file (with its parent folders) and folder of the tree under `root`.
void make_tree(const std::filesystem::path& root, const Tree& tree);

// Everything under `root`, without following links; empty folders appear as "name/".
Tree read_tree(const std::filesystem::path& root);

}  // namespace ae::test
