/*
 * Remembers failed placements as folder-and-stem keys. add() stores one key per failure, and
 * spares() derives candidate keys from a name on disk and looks them up. Both build their keys
 * through stem_of() and entry(); if one side changed alone, lookups would miss and names would no
 * longer be spared.
 */
#include "engine/backup/failed_placements.h"

#include "engine/backup/path_guards.h"
#include "engine/backup/placed_name.h"
#include "engine/platform/paths.h"

namespace ae {
namespace fs = std::filesystem;

namespace {

std::string_view stem_of(std::string_view name) { return name.substr(0, extension_start(name)); }

// "%Y%m%d_%H%M%S_": eight digits, "_", six digits, "_".
std::string_view without_date_prefix(std::string_view stem) {
  constexpr std::string_view shape = "dddddddd_dddddd_";
  // A stem of 16 characters or fewer stays whole, even if it is only a date prefix.
  if (stem.size() <= shape.size()) return stem;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = stem[i];
    if (shape[i] == 'd' ? (c < '0' || c > '9') : c != '_') return stem;
  }
  return stem.substr(shape.size());
}

std::string entry(const fs::path& dir, std::string_view stem) {
  std::string key = _pkey(dir);
  // A path cannot contain a NUL, so folder "a" with stem "bc" differs from folder "ab" with stem
  // "c".
  key += '\0';
  key += stem;
  return key;
}

}  // namespace

void FailedPlacements::add(const fs::path& dst_dir, std::string_view asset_path) {
  const auto slash = asset_path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? asset_path : asset_path.substr(slash + 1);
  entries_.insert(entry(dst_dir, stem_of(name)));
}

bool FailedPlacements::spares(const fs::path& file) const {
  if (entries_.empty()) return false;
  const std::string name = platform::utf8(file.filename());
  const std::string_view rest = without_date_prefix(stem_of(name));
  const fs::path dir = file.parent_path();
  if (entries_.contains(entry(dir, rest))) return true;
  // The asset's stem may hold underscores itself, so the text before each one is tried:
  // "IMG_0001_2" is looked up whole, then as "IMG", then as "IMG_0001".
  for (auto underscore = rest.find('_'); underscore != std::string_view::npos; underscore = rest.find('_', underscore + 1))
    if (entries_.contains(entry(dir, rest.substr(0, underscore)))) return true;
  return false;
}

}  // namespace ae
