/*
 * Builds the paths where an item's renders may lie and, in the other direction, recognises such a
 * path by its shape, without looking at any file.
 */
#include "engine/library/edit_renders.h"

#include <array>

#include "engine/backup/path_guards.h"
#include "engine/backup/placed_name.h"

namespace ae {
namespace {

constexpr std::array<std::string_view, 3> RENDER_NAMES = {"FullSizeRender.jpg", "FullSizeRender.heic",
                                                          "FullSizeRender.mov"};
constexpr std::string_view ADJUSTMENTS = "/Adjustments/";

}  // namespace

std::string edit_folder(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  // The extension is sought in the file name only, so a dot in a folder name cannot cut the path:
  // "DCIM/100APPLE/IMG_0001.HEIC" keeps "DCIM/100APPLE/IMG_0001" as its stem.
  const std::size_t dot = extension_start(rel.substr(name_start));
  const std::string_view stem = dot == std::string_view::npos ? rel : rel.substr(0, name_start + dot);
  return std::string(MUTATIONS_TREE) + "/" + std::string(stem) + "/Adjustments";
}

std::vector<std::string> edit_renders(std::string_view rel) {
  const std::string folder = edit_folder(rel);
  std::vector<std::string> renders;
  for (const std::string_view name : RENDER_NAMES) renders.push_back(folder + "/" + std::string(name));
  return renders;
}

bool is_render_name(std::string_view name) {
  for (const std::string_view render : RENDER_NAMES)
    if (name == render) return true;
  return false;
}

bool is_edit_render(std::string_view rel) {
  if (!is_plain_asset_path(rel) || !rel.starts_with(std::string(MUTATIONS_TREE) + "/")) return false;
  const std::size_t slash = rel.rfind('/');
  if (!is_render_name(rel.substr(slash + 1))) return false;
  // Keeps the closing slash, which the match with "/Adjustments/" needs.
  const std::string_view folder = rel.substr(0, slash + 1);
  // Below the tree: at least a directory, the stem, then "Adjustments".
  const std::string_view below = folder.substr(MUTATIONS_TREE.size());
  // The size test comes before the subtraction, which could otherwise wrap. Of
  // "/DCIM/100APPLE/IMG_0001/Adjustments/" the part "/DCIM/100APPLE/IMG_0001" is left, and its
  // second slash proves a directory above the stem; "/IMG_0001" alone fails.
  return folder.ends_with(ADJUSTMENTS) && below.size() > ADJUSTMENTS.size() + 2 &&
         below.substr(0, below.size() - ADJUSTMENTS.size()).find('/', 1) != std::string_view::npos;
}

}  // namespace ae
