#pragma once
// Whether the steps of phase 4 make their changes or, in a dry run, only say what they would do.
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_set>

namespace ae {

enum class RunMode { backup, dry_run };

// What a dry run's placements work from and what they count instead of linking.
struct PlacementPlan {
  std::unordered_set<std::string> incoming;  // AssetPaths that the download would bring into the cache
  std::size_t new_names = 0;                 // names that placement would create
  // Cached renders that a new edit replaced: the download would set them aside (and fetch them
  // again when the phone lists them), so no name shows what the run would place for them.
  std::set<std::filesystem::path> renewed;
};

}  // namespace ae
