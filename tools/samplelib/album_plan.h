#pragma once
#include <vector>

#include "tools/samplelib/library_model.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib {

struct AlbumPlan {
  std::vector<Album> albums;  // Z_PK = index + 1
  std::vector<Membership> memberships;
};

// The library's collections as a phone keeps them: the root folder (that top-level albums and
// folders name as parent), a few smart albums, the feature nodes, then the generated folders and
// albums; and their members, grouped by album.
AlbumPlan plan_albums(const Options& options, std::int64_t asset_count);

}  // namespace samplelib
