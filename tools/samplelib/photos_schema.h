#pragma once
#include <string>

namespace samplelib {

// Entity numbers that name the join table's columns: Z_<album entity>ALBUMS, Z_3ASSETS.
inline constexpr int ASSET_ENTITY = 3;
inline constexpr int ATTRIBUTES_ENTITY = 4;
inline constexpr int RESOURCE_ENTITY = 5;

std::string join_table_name(int album_entity);
std::string join_album_column(int album_entity);
std::string join_asset_column();
std::string join_order_column();

// CREATE statements of the tables a modern Photos database has that the sample fills, without
// their indexes.
std::string photos_tables_sql(int album_entity);
// Indexes, created after the rows for speed.
std::string photos_indexes_sql(int album_entity);

}  // namespace samplelib
