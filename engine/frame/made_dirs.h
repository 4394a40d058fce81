#pragma once
// Cache directories that a download created or found during this run.
#include <filesystem>
#include <set>

namespace ae {

std::set<std::filesystem::path>& made_dirs();

}  // namespace ae
