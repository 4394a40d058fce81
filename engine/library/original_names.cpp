/*
 * Collects the original file names of items stored outside DCIM, keyed by their path;
 * `index.all_files` must be filled first, as names are kept only for its entries.
 */
#include "engine/library/original_names.h"

#include "engine/library/asset_trees.h"

namespace ae {
namespace {

constexpr std::string_view ATTRIBUTES = "ZADDITIONALASSETATTRIBUTES";

}  // namespace

void read_original_names(const Database& db, const std::vector<std::string>& plain_tables, const ColumnLister& cols,
                         const std::string& asset_filter, AlbumIndex& index) {
  if (!optional_table(plain_tables, cols, ATTRIBUTES, {"ZASSET", "ZORIGINALFILENAME"})) return;
  // The first five characters are compared with "DCIM/", so "DCIM/100APPLE" drops out while
  // "DCIMX" would stay; the second test drops the bare "DCIM". The filter goes last because it
  // continues the WHERE clause.
  auto st = db.prepare("SELECT a.ZDIRECTORY, a.ZFILENAME, x.ZORIGINALFILENAME FROM ZASSET a JOIN " +
                       std::string(ATTRIBUTES) + " x ON x.ZASSET = a.Z_PK WHERE substr(a.ZDIRECTORY, 1, " +
                       std::to_string(DCIM_TREE.size() + 1) + ") <> '" + std::string(DCIM_TREE) +
                       "/' AND a.ZDIRECTORY <> '" + std::string(DCIM_TREE) + "'" + asset_filter);
  while (st.step()) {
    const auto directory = st.text(0);
    const auto file = st.text(1);
    const auto original = st.text(2);
    // A row with an empty name is skipped, so it cannot overwrite a name already stored.
    if (!directory || !file || !original || original->empty()) continue;
    // Only the items the reader kept; the last row of an asset with several wins.
    const auto item = index.all_files.find(*directory + "/" + *file);
    if (item != index.all_files.end()) index.original_names[*item] = *original;
  }
}

}  // namespace ae
