/*
 * Fills three small tables with album and asset keys that resemble album membership. The first two
 * draw from one random stream in turn, so their order and number of draws decide the rows, while
 * the third copies real memberships and draws nothing. The library must hold at least one asset
 * and one user album, since keys are picked at random from those lists.
 */
#include "tools/samplelib/decoy_tables.h"

#include <string>
#include <vector>

#include "tools/samplelib/photos_schema.h"
#include "tools/samplelib/random_streams.h"
#include "tools/samplelib/seeded_random.h"

namespace samplelib {
namespace {

// With user false this yields the smart albums: whatever is neither a user album, a folder nor the
// root. Trashed albums are included.
std::vector<std::int64_t> albums_of_kind(const Library& library, bool user) {
  std::vector<std::int64_t> pks;
  for (const Album& a : library.albums) {
    const bool is_user = a.kind == KIND_USER_ALBUM;
    if (is_user == user && a.kind != KIND_FOLDER && a.kind != KIND_ROOT_FOLDER) pks.push_back(a.pk);
  }
  return pks;
}

std::int64_t any_asset(SeededRandom& rng, const Library& library) {
  return static_cast<std::int64_t>(rng.below(library.assets.size())) + 1;
}

void write_smart_album_pairs(Database& db, const Library& library, int album_entity, SeededRandom& rng) {
  // One above the real number: for album_entity 30 the table is Z_31FEATUREDASSETS, so it cannot
  // clash with the join table's name.
  const std::string n = std::to_string(album_entity + 1);
  const std::string table = "Z_" + n + "FEATUREDASSETS";
  db.exec("CREATE TABLE " + table + " ( Z_" + n + "FEATUREDALBUMS INTEGER, Z_" + std::to_string(ASSET_ENTITY) +
          "FEATUREDASSETS INTEGER );");
  Statement insert(db, "INSERT INTO " + table + " VALUES (?, ?)");
  // Consecutive assets from a random start: distinct within each album.
  for (std::int64_t album : albums_of_kind(library, false)) {
    const std::int64_t start = any_asset(rng, library);
    // Keys wrap from the last asset to the first: with 100 assets, a start of 100 gives 100 and
    // then 1. The two differ as long as there are at least two assets.
    for (std::int64_t i = 0; i < 2; ++i) insert.run(album, (start + i - 1) % static_cast<std::int64_t>(library.assets.size()) + 1);
  }
}

void write_duplicated_stats(Database& db, const Library& library, SeededRandom& rng) {
  db.exec("CREATE TABLE ZALBUMASSETSTATS ( ZALBUM INTEGER, ZASSET INTEGER, ZVIEWCOUNT INTEGER );");
  Statement insert(db, "INSERT INTO ZALBUMASSETSTATS VALUES (?, ?, ?)");
  const std::vector<std::int64_t> user = albums_of_kind(library, true);
  for (int i = 0; i < 6; ++i) {
    const std::int64_t album = user[rng.below(user.size())];
    const std::int64_t asset = any_asset(rng, library);
    const auto views = static_cast<std::int64_t>(rng.between(1, 3));
    // The same row goes in twice on purpose, 12 rows from 6 draws, so album and asset together are
    // no unique key here as they are in the join table.
    insert.run(album, asset, views);
    insert.run(album, asset, views);
  }
}

void write_few_true_pairs(Database& db, const Library& library) {
  db.exec("CREATE TABLE ZRECENTALBUMASSET ( ZCOLLECTION INTEGER, ZASSET INTEGER );");
  Statement insert(db, "INSERT INTO ZRECENTALBUMASSET VALUES (?, ?)");
  for (std::size_t i = 0; i < 4 && i < library.memberships.size(); ++i) {
    // Walks back from the last membership, taking four at most. The loop condition keeps the
    // unsigned subtraction from wrapping when there are fewer.
    const Membership& m = library.memberships[library.memberships.size() - 1 - i];
    insert.run(m.album, m.asset);
  }
}

}  // namespace

void write_decoy_tables(Database& db, const Library& library, int album_entity, std::uint64_t seed) {
  SeededRandom rng(derive_seed(seed, static_cast<std::uint64_t>(Stream::decoys)));
  write_smart_album_pairs(db, library, album_entity, rng);
  write_duplicated_stats(db, library, rng);
  write_few_true_pairs(db, library);
}

}  // namespace samplelib
