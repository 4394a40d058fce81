#pragma once
// Writes a sample phone's media root: PhotoData/Photos.sqlite and the DCIM tree that goes with it.
//
// Every sample holds the same set of feature albums and folders (see feature_albums.cpp) so that
// tests and the demo can rely on their titles; the options add generated items, albums and folders
// around them. The same options give the same bytes, database and files alike.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/samplelib/photos_schema.h"

namespace samplelib {

struct Options {
  std::uint64_t seed = 1;
  // Photos and videos in the database (Live Photo companion movies come on top, as files only).
  std::int64_t items = 40;
  // User albums and album folders in total, feature ones included; at least feature_album_count()
  // and feature_folder_count().
  std::int64_t albums = 20;
  std::int64_t folders = 6;
  // How deep the generated folders nest (1 to 3); the feature folders always reach three levels.
  int depth = 3;
  // Membership rows of user albums in total; 0 gives three per album that has members.
  std::int64_t memberships = 0;
  // Size of every file in bytes, drawn from [min_size, max_size].
  std::uint64_t min_size = 2 * 1024;
  std::uint64_t max_size = 16 * 1024;
  // Share of the items that exist only in the cloud (no file in DCIM) and that are in the trash;
  // when above 0, at least one item of each.
  double cloud_only_fraction = 0.1;
  double trashed_fraction = 0.05;
  // Share of the items kept by iCloud Photos in PhotoData/CPLAssets/group<N> under their UUIDs, as
  // on a phone set up from iCloud; the library records their original file names. Their Live
  // Photo movies lie beside them as {UUID}.MOV, every other one as {UUID}_3.mov.
  double icloud_fraction = 0;
  // iCloud Shared Albums that the user follows (kind 1505), each with copies of a few photos of
  // the library in PhotoData/PhotoCloudSharingData/<person>/<album>/100CLOUD.
  std::int64_t shared_albums = 0;
  // Share of the items that are hidden (when above 0, at least one), as a phone's library has some.
  double hidden_fraction = 0.05;
  // Bursts of BURST_FRAMES photos each, the first frame the pick and key photo, the others set aside.
  std::int64_t bursts = 1;
  // Files per DCIM/1xxAPPLE folder before the next one starts.
  std::int64_t files_per_folder = 1000;
  // The number in the join table's name, Z_<n>ASSETS.
  int join_table_number = 28;
  // The iOS version whose database layout the sample has (photos_schema.h tells them apart).
  int ios = NEWEST_IOS;
  // False writes the database only, no DCIM tree.
  bool write_files = true;
};

inline constexpr std::int64_t BURST_FRAMES = 4;

// The feature albums and folders that every sample holds.
std::int64_t feature_album_count();
std::int64_t feature_folder_count();

// A user album that is not in the trash, as a reader of the database should find it.
struct ExpectedAlbum {
  std::int64_t pk = 0;
  std::string uuid;
  std::string title;
  // Titles of the enclosing folders, top-most first: untitled folders contribute nothing, and the
  // walk stops at a folder in the trash.
  std::vector<std::string> folders;
  // DCIM/1xxAPPLE/IMG_n.EXT of every member neither in the trash nor hidden, in membership order.
  std::vector<std::string> members;
  // Of the members not in the trash, the hidden ones, in membership order.
  std::vector<std::string> hidden_members;
};

struct Summary {
  int ios = 0;  // the version whose layout the database has
  std::int64_t items = 0;
  std::int64_t trashed_items = 0;
  std::int64_t cloud_only_items = 0;
  std::int64_t icloud_items = 0;         // in PhotoData/CPLAssets
  std::int64_t shared_album_items = 0;   // the shared albums' copies, in the items too
  std::int64_t live_photo_pairs = 0;
  // As the review counts them, none in the trash: the hidden items, the edited ones (hidden ones
  // included), the favourites that are not hidden, the bursts with frames that the library does not
  // show, and those frames that are not hidden.
  std::int64_t hidden_items = 0;
  std::int64_t edited_items = 0;
  std::int64_t favorite_items = 0;
  std::int64_t bursts = 0;
  std::int64_t burst_frames_set_aside = 0;
  // AssetPath of every item that the library shows: neither in the trash, hidden, a burst frame set
  // aside nor a shared album's copy; in Z_PK order. Of a burst whose pick is in the trash, its
  // first frame left (by AssetPath) is shown in the pick's place.
  std::vector<std::string> library;
  std::int64_t user_albums = 0;  // trashed ones included
  std::int64_t folders = 0;      // trashed ones included
  std::int64_t smart_albums = 0;
  std::int64_t shared_albums = 0;
  std::int64_t join_rows = 0;    // smart-album rows included
  std::int64_t files_written = 0;
  std::uint64_t bytes_written = 0;
  // Items per kind of media, keyed by the names of media_kind.h (photo, live_photo, ...).
  std::map<std::string, std::int64_t> items_by_kind;
  // In database order.
  std::vector<ExpectedAlbum> albums;
};

// Writes the sample into `out`, which must not exist or be empty. Throws std::invalid_argument for
// bad options and std::runtime_error for file or database failures.
Summary write_sample_phone(const std::filesystem::path& out, const Options& options);

}  // namespace samplelib
