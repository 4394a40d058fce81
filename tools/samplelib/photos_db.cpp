/*
 * Writes a planned Library into one SQLite file in a single transaction: tables first, then items,
 * albums, memberships, decoys and search data, and the indexes last. The writers share only the
 * connection and the Library, and their rows refer to one another by the primary keys the plan
 * gave out. The album entity number and the iOS version shape both the CREATE statements and the
 * INSERTs, so the same values must reach them all.
 */
#include "tools/samplelib/photos_db.h"

#include <optional>
#include <vector>

#include "tools/samplelib/decoy_tables.h"
#include "tools/samplelib/photos_schema.h"
#include "tools/samplelib/search_index.h"
#include "tools/samplelib/sqlite_handle.h"

namespace samplelib {
namespace {

constexpr double DAY = 86400;
// ZINTERNALRESOURCE.ZDATASTORESUBTYPE of an item's original file and of a thumbnail.
constexpr int ORIGINAL_RESOURCE = 1;
constexpr int THUMBNAIL_RESOURCE = 3;

std::optional<double> trashed_date(bool trashed, double date) {
  if (!trashed) return std::nullopt;
  return date + 30 * DAY;
}

void write_assets(Database& db, const Library& library, int ios) {
  const EditFlag edit = edit_flag(ios);
  // Values bind by position, so a new column needs its placeholder and its argument to asset.run
  // at the same place. The edit column is spliced in as text because SQL parameters stand for
  // values, not names.
  Statement asset(db,
                  "INSERT INTO ZASSET (Z_PK, Z_ENT, Z_OPT, ZKIND, ZKINDSUBTYPE, ZPLAYBACKSTYLE, ZDEPTHTYPE, "
                  "ZTRASHEDSTATE, ZHIDDEN, ZFAVORITE, ZCLOUDLOCALSTATE, ZSAVEDASSETTYPE, ZADDITIONALATTRIBUTES, "
                  "ZDATECREATED, ZADDEDDATE, ZMODIFICATIONDATE, ZTRASHEDDATE, ZDURATION, ZDIRECTORY, ZFILENAME, "
                  "ZUNIFORMTYPEIDENTIFIER, ZUUID, ZAVALANCHEPICKTYPE, ZVISIBILITYSTATE, ZAVALANCHEUUID, " +
                      std::string(edit.column) +
                      ", ZADJUSTMENTTIMESTAMP) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  Statement attributes(db,
                       "INSERT INTO ZADDITIONALASSETATTRIBUTES (Z_PK, Z_ENT, Z_OPT, ZASSET, ZCAMERACAPTUREDEVICE, "
                       "ZTIMEZONEOFFSET, ZORIGINALFILESIZE, ZTIMEZONENAME, ZORIGINALFILENAME) "
                       "VALUES (?,?,?,?,?,?,?,?,?)");
  // Each item's original, whose local availability says whether the phone holds it (-1: kept only in
  // iCloud, with "Optimize iPhone Storage"), and a thumbnail, which the phone always keeps.
  Statement resource(db,
                     "INSERT INTO ZINTERNALRESOURCE (Z_PK, Z_ENT, Z_OPT, ZASSET, ZDATASTORESUBTYPE, ZLOCALAVAILABILITY, "
                     "ZREMOTEAVAILABILITY, ZRESOURCETYPE, ZDATALENGTH) VALUES (?,?,?,?,?,?,?,?,?)");
  for (const Asset& a : library.assets) {
    const MediaKind& k = *a.kind;
    const int type = k.kind == 1 ? 1 : 0;
    // Two rows per item get their keys without a counter: item 1 takes 1 and 2, item 5 takes 9 and
    // 10. They stay unique as long as the item keys do.
    resource.run(2 * a.pk - 1, RESOURCE_ENTITY, 1, a.pk, ORIGINAL_RESOURCE, a.cloud_only ? -1 : 1, 1, type,
                 static_cast<std::int64_t>(a.size));
    resource.run(2 * a.pk, RESOURCE_ENTITY, 1, a.pk, THUMBNAIL_RESOURCE, 1, 1, type, std::int64_t{4096});
    // A video's duration comes from its size and needs no random draw: 12345 bytes give 345 / 100
    // + 1 = 4.45. The range is 1.00 to 60.99.
    const double duration = k.kind == 1 ? static_cast<double>(a.size % 6000) / 100.0 + 1.0 : 0.0;
    const std::optional<std::string> burst = a.burst_uuid.empty() ? std::nullopt : std::optional(a.burst_uuid);
    asset.run(a.pk, ASSET_ENTITY, 1, k.kind, k.subtype, k.playback, k.depth, a.trashed ? 1 : 0, a.hidden ? 1 : 0,
              a.favorite ? 1 : 0, a.cloud_only ? 0 : 1, a.saved_asset_type, a.pk, a.date_created, a.date_created + 60,
              a.date_created + DAY, trashed_date(a.trashed, a.date_created), duration, a.directory, a.filename,
              k.type_identifier, a.uuid, a.pick_type, a.visibility, burst, a.edited ? edit.edited : 0,
              a.edited ? std::optional(a.date_created + DAY) : std::nullopt);
    attributes.run(a.pk, ATTRIBUTES_ENTITY, 1, a.pk, k.camera, a.timezone_offset, static_cast<std::int64_t>(a.size),
                   a.timezone_name, a.original_filename);
  }
}

// Indexed by album key with slot 0 unused, so album keys must run from 1 to the number of albums
// and each membership must name one of them. Trashed and hidden members count too.
std::vector<std::int64_t> member_counts(const Library& library) {
  std::vector<std::int64_t> counts(library.albums.size() + 1, 0);
  for (const Membership& m : library.memberships) ++counts[static_cast<std::size_t>(m.album)];
  return counts;
}

void write_albums(Database& db, const Library& library, int album_entity) {
  Statement album(db,
                  "INSERT INTO ZGENERICALBUM (Z_PK, Z_ENT, Z_OPT, ZKIND, ZTRASHEDSTATE, ZCACHEDCOUNT, ZPARENTFOLDER, "
                  "ZCREATIONDATE, ZTRASHEDDATE, ZTITLE, ZUUID) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  const std::vector<std::int64_t> counts = member_counts(library);
  for (const Album& a : library.albums) {
    album.run(a.pk, album_entity, 1, a.kind, a.trashed ? 1 : 0, counts[static_cast<std::size_t>(a.pk)], a.parent,
              a.creation_date, trashed_date(a.trashed, a.creation_date), a.title, a.uuid);
  }
}

// Numbers an album's members in steps of 1024 and starts again when the album changes: albums 1,
// 1, 2 get 1024, 2048, 1024. An album's rows must therefore stand together in the list, or its
// order values would repeat.
void write_memberships(Database& db, const Library& library, int album_entity) {
  Statement member(db, "INSERT INTO " + join_table_name(album_entity) + " VALUES (?, ?, ?)");
  std::int64_t album = 0, position = 0;
  for (const Membership& m : library.memberships) {
    position = m.album == album ? position + 1 : 1;
    album = m.album;
    member.run(m.album, m.asset, position * 1024);
  }
}

}  // namespace

void write_photos_db(const std::filesystem::path& file, const Library& library, int album_entity, int ios,
                     std::uint64_t seed) {
  Database db(file);
  // A generator's file is written once from scratch: no crash safety needed.
  db.exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;");
  db.exec("BEGIN;");
  // Preparing an INSERT checks its table and column names, so the tables must exist before the
  // writers below run.
  db.exec(photos_tables_sql(album_entity, ios));
  write_assets(db, library, ios);
  write_albums(db, library, album_entity);
  write_memberships(db, library, album_entity);
  write_decoy_tables(db, library, album_entity, seed);
  write_search_shadow_tables(db, library);
  db.exec(photos_indexes_sql(album_entity));
  db.exec("COMMIT;");
  register_search_table(db);
}

}  // namespace samplelib
