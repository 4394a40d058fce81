/*
 * Produces the SQL text for the main tables and their indexes and runs none of it. The join
 * table's name and columns depend on the album entity number, so they are built by small helpers
 * that the table and index text share. The caller must pass the same number throughout, or rows
 * and indexes refer to a table that was not created.
 */
#include "tools/samplelib/photos_schema.h"

namespace samplelib {

// For album_entity 30 the table is Z_30ASSETS and its album column Z_30ALBUMS. The asset and order
// columns use ASSET_ENTITY instead and do not change with it.
std::string join_table_name(int album_entity) { return "Z_" + std::to_string(album_entity) + "ASSETS"; }
std::string join_album_column(int album_entity) { return "Z_" + std::to_string(album_entity) + "ALBUMS"; }
std::string join_asset_column() { return "Z_" + std::to_string(ASSET_ENTITY) + "ASSETS"; }
std::string join_order_column() { return "Z_FOK_" + std::to_string(ASSET_ENTITY) + "ASSETS"; }

// The join table's columns stand in the order album, asset, position, which inserts without a
// column list depend on. Its primary key covers album and asset, so adding the same asset to an
// album twice fails.
std::string photos_tables_sql(int album_entity) {
  return R"(
CREATE TABLE ZASSET ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZKIND INTEGER,
  ZKINDSUBTYPE INTEGER, ZPLAYBACKSTYLE INTEGER, ZDEPTHTYPE INTEGER, ZTRASHEDSTATE INTEGER,
  ZHIDDEN INTEGER, ZFAVORITE INTEGER, ZCLOUDLOCALSTATE INTEGER, ZADDITIONALATTRIBUTES INTEGER,
  ZDATECREATED TIMESTAMP, ZADDEDDATE TIMESTAMP, ZMODIFICATIONDATE TIMESTAMP, ZTRASHEDDATE TIMESTAMP,
  ZDURATION FLOAT, ZDIRECTORY VARCHAR, ZFILENAME VARCHAR, ZUNIFORMTYPEIDENTIFIER VARCHAR, ZUUID VARCHAR );
CREATE TABLE ZADDITIONALASSETATTRIBUTES ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
  ZASSET INTEGER, ZCAMERACAPTUREDEVICE INTEGER, ZTIMEZONEOFFSET INTEGER, ZORIGINALFILESIZE INTEGER,
  ZTIMEZONENAME VARCHAR, ZORIGINALFILENAME VARCHAR );
CREATE TABLE ZGENERICALBUM ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZKIND INTEGER,
  ZTRASHEDSTATE INTEGER, ZCACHEDCOUNT INTEGER, ZPARENTFOLDER INTEGER, ZCREATIONDATE TIMESTAMP,
  ZTRASHEDDATE TIMESTAMP, ZTITLE VARCHAR, ZUUID VARCHAR );
CREATE TABLE )" + join_table_name(album_entity) + " ( " + join_album_column(album_entity) + " INTEGER, " +
         join_asset_column() + " INTEGER, " + join_order_column() + " INTEGER, PRIMARY KEY (" +
         join_album_column(album_entity) + ", " + join_asset_column() + ") );\n";
}

// The join index starts with the asset and so serves finding the albums of an asset. The primary
// key starts with the album and already covers the other direction.
std::string photos_indexes_sql(int album_entity) {
  const std::string join = join_table_name(album_entity);
  return "CREATE INDEX ZASSET_ZDIRECTORY_ZFILENAME_INDEX ON ZASSET (ZDIRECTORY, ZFILENAME);\n"
         "CREATE INDEX ZADDITIONALASSETATTRIBUTES_ZASSET_INDEX ON ZADDITIONALASSETATTRIBUTES (ZASSET);\n"
         "CREATE INDEX ZGENERICALBUM_ZPARENTFOLDER_INDEX ON ZGENERICALBUM (ZPARENTFOLDER);\n"
         "CREATE INDEX " + join + "_" + join_asset_column() + "_INDEX ON " + join + " (" + join_asset_column() + ", " +
         join_album_column(album_entity) + ");\n";
}

}  // namespace samplelib
