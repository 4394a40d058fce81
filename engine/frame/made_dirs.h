#pragma once
// Cache directories that a download created or found during this run, by their native paths (a
// path object keeps each of its components apart, several times the memory of a large cache's
// folders).
#include <filesystem>
#include <unordered_set>

namespace ae {

std::unordered_set<std::filesystem::path::string_type>& made_dirs();

}  // namespace ae
