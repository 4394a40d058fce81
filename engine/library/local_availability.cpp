/*
 * Marks items as not local from one query that joins assets to their resource rows. Each result is
 * looked up in `index.all_files`, so that set must be filled first.
 */
#include "engine/library/local_availability.h"

namespace ae {
namespace {

constexpr std::string_view RESOURCES = "ZINTERNALRESOURCE";
constexpr int NOT_LOCAL = -1;
constexpr int ORIGINAL = 1;

}  // namespace

void read_local_availability(const Database& db, const std::vector<std::string>& plain_tables, const ColumnLister& cols,
                             const std::string& asset_filter, AlbumIndex& index) {
  const auto resource_cols = optional_table(plain_tables, cols, RESOURCES, {"ZASSET", "ZLOCALAVAILABILITY"});
  if (!resource_cols) return;
  // An asset can match through several resource rows; DISTINCT returns its path once.
  std::string sql = "SELECT DISTINCT a.ZDIRECTORY, a.ZFILENAME FROM ZASSET a JOIN " + std::string(RESOURCES) +
                    " r ON r.ZASSET = a.Z_PK WHERE r.ZLOCALAVAILABILITY = " + std::to_string(NOT_LOCAL);
  // Naming a column that the table lacks would make the query fail; without it, a not-local mark
  // on any resource row of the asset counts.
  if (has_name(*resource_cols, "ZDATASTORESUBTYPE")) sql += " AND r.ZDATASTORESUBTYPE = " + std::to_string(ORIGINAL);
  auto st = db.prepare(sql + asset_filter);
  while (st.step()) {
    const auto directory = st.text(0);
    const auto file = st.text(1);
    if (!directory || !file) continue;
    // Only the items the reader kept: a refused or unnamed path is no item.
    const auto item = index.all_files.find(*directory + "/" + *file);
    if (item != index.all_files.end()) index.not_local.insert(*item);
  }
}

}  // namespace ae
