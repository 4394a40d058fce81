/*
 * Builds the names and SQL text of the sample's Photos database without touching a database
 * itself; the caller executes the strings. The join table's names come from four small functions,
 * so that the CREATE TABLE, its index and the code that fills it agree for a given album entity
 * number. The difference between iOS versions is confined to two EditFlag constants, chosen either
 * by version or by the columns found in a table.
 */
#include "tools/samplelib/photos_schema.h"

#include <stdexcept>

namespace samplelib {
namespace {

constexpr EditFlag HAS_ADJUSTMENTS = {"ZHASADJUSTMENTS", 1};
// Any state above 0 is an edit; 2 is the one the sample and the Photos app model write.
constexpr EditFlag ADJUSTMENTS_STATE = {"ZADJUSTMENTSSTATE", 2};
constexpr int FIRST_IOS_WITH_ADJUSTMENTS_STATE = 18;

}  // namespace

// With album entity 28 the table is Z_28ASSETS and its columns are Z_28ALBUMS, Z_3ASSETS and
// Z_FOK_3ASSETS. The last two use the fixed asset entity, so they do not vary with the argument.
std::string join_table_name(int album_entity) { return "Z_" + std::to_string(album_entity) + "ASSETS"; }
std::string join_album_column(int album_entity) { return "Z_" + std::to_string(album_entity) + "ALBUMS"; }
std::string join_asset_column() { return "Z_" + std::to_string(ASSET_ENTITY) + "ASSETS"; }
std::string join_order_column() { return "Z_FOK_" + std::to_string(ASSET_ENTITY) + "ASSETS"; }

// Versions outside the supported range throw instead of getting the nearest layout. 17 gives
// ZHASADJUSTMENTS with 1, 18 gives ZADJUSTMENTSSTATE with 2.
EditFlag edit_flag(int ios) {
  if (ios < OLDEST_IOS || ios > NEWEST_IOS) throw std::invalid_argument("no schema for iOS " + std::to_string(ios));
  return ios >= FIRST_IOS_WITH_ADJUSTMENTS_STATE ? ADJUSTMENTS_STATE : HAS_ADJUSTMENTS;
}

// ZHASADJUSTMENTS is also the answer when neither column is present, so the result does not prove
// that the column exists.
EditFlag edit_flag_in(const std::set<std::string>& asset_columns) {
  return asset_columns.contains(std::string(ADJUSTMENTS_STATE.column)) ? ADJUSTMENTS_STATE : HAS_ADJUSTMENTS;
}

// The join table's column order (album, asset, order) is relied on by write_memberships, whose
// INSERT names no columns. Its primary key lets an asset be in an album only once. An unsupported
// version throws through edit_flag.
std::string photos_tables_sql(int album_entity, int ios) {
  return R"(
CREATE TABLE ZASSET ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZKIND INTEGER,
  ZKINDSUBTYPE INTEGER, ZPLAYBACKSTYLE INTEGER, ZDEPTHTYPE INTEGER, ZTRASHEDSTATE INTEGER,
  ZHIDDEN INTEGER, ZFAVORITE INTEGER, ZCLOUDLOCALSTATE INTEGER, ZSAVEDASSETTYPE INTEGER, ZADDITIONALATTRIBUTES INTEGER,
  ZDATECREATED TIMESTAMP, ZADDEDDATE TIMESTAMP, ZMODIFICATIONDATE TIMESTAMP, ZTRASHEDDATE TIMESTAMP,
  ZDURATION FLOAT, ZDIRECTORY VARCHAR, ZFILENAME VARCHAR, ZUNIFORMTYPEIDENTIFIER VARCHAR, ZUUID VARCHAR,
  ZAVALANCHEPICKTYPE INTEGER, ZVISIBILITYSTATE INTEGER, ZAVALANCHEUUID VARCHAR, )" +
         std::string(edit_flag(ios).column) + R"( INTEGER, ZADJUSTMENTTIMESTAMP TIMESTAMP );
CREATE TABLE ZADDITIONALASSETATTRIBUTES ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
  ZASSET INTEGER, ZCAMERACAPTUREDEVICE INTEGER, ZTIMEZONEOFFSET INTEGER, ZORIGINALFILESIZE INTEGER,
  ZTIMEZONENAME VARCHAR, ZORIGINALFILENAME VARCHAR );
CREATE TABLE ZINTERNALRESOURCE ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZASSET INTEGER,
  ZDATASTORESUBTYPE INTEGER, ZLOCALAVAILABILITY INTEGER, ZREMOTEAVAILABILITY INTEGER, ZRESOURCETYPE INTEGER,
  ZDATALENGTH INTEGER );
CREATE TABLE ZGENERICALBUM ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZKIND INTEGER,
  ZTRASHEDSTATE INTEGER, ZCACHEDCOUNT INTEGER, ZPARENTFOLDER INTEGER, ZCREATIONDATE TIMESTAMP,
  ZTRASHEDDATE TIMESTAMP, ZTITLE VARCHAR, ZUUID VARCHAR );
CREATE TABLE )" + join_table_name(album_entity) + " ( " + join_album_column(album_entity) + " INTEGER, " +
         join_asset_column() + " INTEGER, " + join_order_column() + " INTEGER, PRIMARY KEY (" +
         join_album_column(album_entity) + ", " + join_asset_column() + ") );\n";
}

// The join table's primary key leads with the album, so it serves lookups by album; the last index
// leads with the asset and serves the opposite direction.
std::string photos_indexes_sql(int album_entity) {
  const std::string join = join_table_name(album_entity);
  return "CREATE INDEX ZASSET_ZDIRECTORY_ZFILENAME_INDEX ON ZASSET (ZDIRECTORY, ZFILENAME);\n"
         "CREATE INDEX ZADDITIONALASSETATTRIBUTES_ZASSET_INDEX ON ZADDITIONALASSETATTRIBUTES (ZASSET);\n"
         "CREATE INDEX ZINTERNALRESOURCE_ZASSET_INDEX ON ZINTERNALRESOURCE (ZASSET);\n"
         "CREATE INDEX ZGENERICALBUM_ZPARENTFOLDER_INDEX ON ZGENERICALBUM (ZPARENTFOLDER);\n"
         "CREATE INDEX " + join + "_" + join_asset_column() + "_INDEX ON " + join + " (" + join_asset_column() + ", " +
         join_album_column(album_entity) + ");\n";
}

}  // namespace samplelib
