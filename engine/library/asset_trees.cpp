/*
 * Tests database paths by their text alone; the reader's filter and the list of extra folders
 * share this one test, so they agree on what an asset path is.
 */
#include "engine/library/asset_trees.h"

#include "engine/backup/path_guards.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"

namespace ae {
namespace {

bool below(std::string_view rel, std::string_view tree) {
  // The slash test keeps "DCIMX/a.jpg" out of "DCIM", and the size test refuses a bare "DCIM/".
  return rel.size() > tree.size() + 1 && rel.starts_with(tree) && rel[tree.size()] == '/';
}

}  // namespace

bool in_asset_tree(std::string_view rel) {
  if (!is_plain_asset_path(rel)) return false;
  for (const std::string_view tree : ASSET_TREES)
    if (below(rel, tree)) return true;
  return false;
}

bool AssetPathFilter::keep(const std::string& rel) {
  if (in_asset_tree(rel)) return true;
  if (refused_.insert(rel).second)
    log(t("   ⚠ 写真データベースの不審なパスを無視しました: ", "   ⚠ ignored a suspicious path in the Photos database: ") +
        rel);
  return false;
}

std::vector<std::string> folders_outside_dcim(const std::set<std::string>& asset_paths) {
  std::set<std::string_view> folders;
  for (const std::string& rel : asset_paths) {
    if (below(rel, DCIM_TREE) || !in_asset_tree(rel)) continue;
    // The views point into `asset_paths`, which outlives the set.
    folders.insert(std::string_view(rel).substr(0, rel.rfind('/')));
  }
  return {folders.begin(), folders.end()};
}

}  // namespace ae
