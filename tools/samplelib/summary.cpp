/*
 * Works out what a planned photo library should look like to a reader: counts over its assets and
 * albums, the paths the main library shows, and the members expected in each user album. Two
 * helpers come first, one naming the folders above an album, the other choosing which burst frames
 * stay out of view. summarize then goes over the assets, the albums and the memberships in that
 * order; the last pass needs the album list that the second one built.
 */
#include "tools/samplelib/summary.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace samplelib {
namespace {

// Titles of the live, titled folders above an album, top-most first.
std::vector<std::string> enclosing_folders(const Library& library, const Album& album) {
  std::vector<std::string> titles;
  // The walk ends at the first parent that is trashed or no folder, so titles above it are left
  // out too. An untitled folder is skipped, but the walk goes on through it.
  for (auto parent = album.parent; parent;) {
    const Album& folder = library.album(*parent);
    if (folder.kind != KIND_FOLDER || folder.trashed) break;
    if (folder.title && !folder.title->empty()) titles.push_back(*folder.title);
    parent = folder.parent;
  }
  std::ranges::reverse(titles);
  return titles;
}

// The frames of each burst that the library does not show. A burst whose shown frames are all in
// the trash (the user deleted its pick) still shows in the library: the reader lets its first
// frame left, by AssetPath, stand for it.
std::set<std::int64_t> frames_set_aside(const Library& library) {
  std::map<std::string_view, std::vector<const Asset*>> bursts;
  for (const Asset& a : library.assets)
    if (!a.burst_uuid.empty() && !a.trashed) bursts[a.burst_uuid].push_back(&a);
  std::set<std::int64_t> set_aside;
  for (auto& [uuid, frames] : bursts) {
    std::ranges::sort(frames, {}, [](const Asset* a) { return asset_path(*a); });
    // Three frames with visibility 0, 1 and 1 keep the first and set two aside. If all three have
    // 1, none counts as shown, so the first by path stays and the other two are set aside.
    const bool shown = std::ranges::any_of(frames, [](const Asset* a) { return a->visibility == 0; });
    for (const Asset* a : frames)
      if (a->visibility != 0 && (shown || a != frames.front())) set_aside.insert(a->pk);
  }
  return set_aside;
}

}  // namespace

Summary summarize(const Library& library, int ios) {
  Summary s;
  s.ios = ios;
  s.items = static_cast<std::int64_t>(library.assets.size());
  const std::set<std::int64_t> set_aside_frames = frames_set_aside(library);
  std::set<std::string_view> bursts;
  for (const Asset& a : library.assets) {
    s.trashed_items += a.trashed;
    s.cloud_only_items += a.cloud_only;
    s.icloud_items += a.directory.starts_with("PhotoData/CPLAssets/");
    const bool shared = a.directory.starts_with("PhotoData/PhotoCloudSharingData/");
    s.shared_album_items += shared;
    s.live_photo_pairs += a.kind->live_pair && !a.cloud_only;
    ++s.items_by_kind[std::string(a.kind->name)];
    // The totals above include trashed assets; everything below counts live ones only.
    if (a.trashed) continue;
    const bool set_aside = set_aside_frames.contains(a.pk);
    s.hidden_items += a.hidden;
    s.edited_items += a.edited;
    s.favorite_items += a.favorite && !a.hidden && !shared;
    if (set_aside) bursts.insert(a.burst_uuid);
    s.burst_frames_set_aside += set_aside && !a.hidden;
    if (!a.hidden && !set_aside && !shared) s.library.push_back(asset_path(a));
  }
  s.bursts = static_cast<std::int64_t>(bursts.size());

  std::unordered_map<std::int64_t, std::size_t> expected_index;
  for (const Album& a : library.albums) {
    if (a.kind == KIND_USER_ALBUM) ++s.user_albums;
    else if (a.kind == KIND_FOLDER) ++s.folders;
    else if (a.kind == KIND_SHARED_ALBUM) ++s.shared_albums;
    else if (a.kind != KIND_ROOT_FOLDER) ++s.smart_albums;
    if (a.kind != KIND_USER_ALBUM || a.trashed || !a.title) continue;
    // Holds a position, not a pointer, because s.albums may move its elements as it grows.
    expected_index[a.pk] = s.albums.size();
    s.albums.push_back({a.pk, a.uuid, *a.title, enclosing_folders(library, a), {}, {}});
  }

  s.join_rows = static_cast<std::int64_t>(library.memberships.size());
  for (const Membership& m : library.memberships) {
    const auto found = expected_index.find(m.album);
    const Asset& asset = library.asset(m.asset);
    // Rows of albums that are not expected, or of trashed assets, add no member, though join_rows
    // has counted them.
    if (found == expected_index.end() || asset.trashed) continue;
    ExpectedAlbum& album = s.albums[found->second];
    (asset.hidden ? album.hidden_members : album.members).push_back(asset_path(asset));
  }
  return s;
}

}  // namespace samplelib
