#pragma once
#include <cstdint>

#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sqlite_handle.h"

namespace samplelib {

// Small tables of two or three integer columns whose values lie inside the key ranges of albums and
// assets, as statistics tables on a phone do, but none of which relates user albums to their
// members the way the real join table does:
//   Z_<n+1>FEATUREDASSETS  column names like the join table's, but only smart albums in it;
//   ZALBUMASSETSTATS       every (album, asset, count) row twice;
//   ZRECENTALBUMASSET      a few true user-album pairs, far fewer rows than the join table.
// Runs inside the caller's transaction.
void write_decoy_tables(Database& db, const Library& library, int album_entity, std::uint64_t seed);

}  // namespace samplelib
