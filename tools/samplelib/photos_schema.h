#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace samplelib {

// Entity numbers that name the join table's columns: Z_<album entity>ALBUMS, Z_3ASSETS.
inline constexpr int ASSET_ENTITY = 3;
inline constexpr int ATTRIBUTES_ENTITY = 4;
inline constexpr int RESOURCE_ENTITY = 5;

std::string join_table_name(int album_entity);
std::string join_album_column(int album_entity);
std::string join_asset_column();
std::string join_order_column();

// The iOS versions whose Photos database the sample writes. Their ZASSET tables differ in the
// column that flags an edit: ZHASADJUSTMENTS (1 edited) up to iOS 17, ZADJUSTMENTSSTATE (above 0
// edited) from iOS 18 on; everything else the sample writes is alike in all of them.
inline constexpr int OLDEST_IOS = 14;
inline constexpr int NEWEST_IOS = 18;

struct EditFlag {
  std::string_view column;
  std::int64_t edited;  // the value of an edited item; an unedited one holds 0
};
EditFlag edit_flag(int ios);
// The flag of a database at hand, by the column names of its ZASSET table.
EditFlag edit_flag_in(const std::set<std::string>& asset_columns);

// ZASSET.ZSAVEDASSETTYPE of the copies in an iCloud Shared Album.
inline constexpr int SAVED_IN_SHARED_ALBUM = 4;

// CREATE statements of the tables that the sample fills, as the given iOS version has them,
// without their indexes.
std::string photos_tables_sql(int album_entity, int ios);
// Indexes, created after the rows for speed.
std::string photos_indexes_sql(int album_entity);

}  // namespace samplelib
