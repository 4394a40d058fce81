#pragma once
// The sample library held in memory: what the database writer and the DCIM writer both write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/samplelib/media_kind.h"

namespace samplelib {

// ZGENERICALBUM.ZKIND values.
inline constexpr int KIND_USER_ALBUM = 2;
inline constexpr int KIND_FOLDER = 4000;
inline constexpr int KIND_ROOT_FOLDER = 3999;
// An iCloud Shared Album the user follows.
inline constexpr int KIND_SHARED_ALBUM = 1505;

struct Asset {
  std::int64_t pk = 0;
  const MediaKind* kind = nullptr;
  std::string directory;  // DCIM/1xxAPPLE, or PhotoData/CPLAssets/group<N>, PhotoData/PhotoCloudSharingData/...
  std::string filename;   // IMG_nnnn.EXT, or <UUID>.EXT in CPLAssets
  std::string original_filename;  // IMG_nnnn.EXT: ZADDITIONALASSETATTRIBUTES.ZORIGINALFILENAME
  double date_created = 0;  // seconds since 2001-01-01 00:00:00 UTC
  std::int64_t timezone_offset = 0;  // seconds east of UTC where it was taken
  std::string_view timezone_name;
  std::string uuid;
  bool trashed = false;
  bool cloud_only = false;
  // ZSAVEDASSETTYPE: 4 for a copy in an iCloud Shared Album. What the phone stores for its other
  // items is not known here; they leave it empty.
  std::optional<int> saved_asset_type;
  bool hidden = false;    // only in the Hidden album
  bool favorite = false;  // in the Favorites album
  bool edited = false;    // flagged as each iOS version flags an edit (photos_schema.h)
  // A frame of a burst: the burst's ZAVALANCHEUUID, the ZAVALANCHEPICKTYPE bits and whether the
  // library shows it (ZVISIBILITYSTATE 0) or not (2).
  std::string burst_uuid;
  int pick_type = 0;
  int visibility = 0;
  std::uint64_t size = 0;
  std::uint64_t companion_size = 0;  // of the Live Photo movie, when kind->live_pair
};

struct Album {
  std::int64_t pk = 0;
  int kind = KIND_USER_ALBUM;
  std::optional<std::string> title;
  bool trashed = false;
  std::optional<std::int64_t> parent;  // Z_PK of the enclosing folder
  std::string uuid;
  double creation_date = 0;
};

struct Membership {
  std::int64_t album = 0;
  std::int64_t asset = 0;
};

struct Library {
  std::vector<Asset> assets;  // Z_PK = index + 1
  std::vector<Album> albums;  // Z_PK = index + 1
  // Grouped by album, in the order the join table receives them.
  std::vector<Membership> memberships;

  const Asset& asset(std::int64_t pk) const { return assets[static_cast<std::size_t>(pk - 1)]; }
  const Album& album(std::int64_t pk) const { return albums[static_cast<std::size_t>(pk - 1)]; }
};

// DCIM/1xxAPPLE/IMG_nnnn.EXT
std::string asset_path(const Asset& a);
// PhotoData/CPLAssets/group<N>, where iCloud Photos keeps the item with this Z_PK on the phone.
inline constexpr std::int64_t CPL_ASSET_GROUPS = 400;
std::string cpl_assets_directory(std::int64_t pk);
// The Live Photo movie's file name: the photo's with .MOV in place of its extension; in CPLAssets
// every other one as the Mac's Photos app names it, {stem}_3.mov.
std::string companion_filename(const Asset& a);

}  // namespace samplelib
