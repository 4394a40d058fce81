/*
 * Extends a planned Library in place with shared albums, adding each album's item copies,
 * memberships and album row. Random draws come from a stream of their own, so they do not shift
 * those of other parts. New keys are list length plus one, which requires existing keys to run
 * from 1 without gaps.
 */
#include "tools/samplelib/shared_albums.h"

#include <array>
#include <string_view>
#include <vector>

#include "tools/samplelib/photos_schema.h"
#include "tools/samplelib/random_streams.h"
#include "tools/samplelib/seeded_random.h"

namespace samplelib {
namespace {

constexpr std::array<std::string_view, 3> TITLES = {"家族の共有", "Trip", "Friends"};
constexpr std::size_t COPIES_PER_ALBUM = 3;

// Titles repeat with a number from the second round on: 1 gives "Trip", 4 gives "Trip 2".
std::string title_of(std::int64_t i) {
  const auto n = static_cast<std::size_t>(i);
  const std::string title(TITLES[n % TITLES.size()]);
  return n < TITLES.size() ? title : title + " " + std::to_string(n / TITLES.size() + 1);
}

}  // namespace

void add_shared_albums(Library& library, const Options& options) {
  if (options.shared_albums <= 0) return;
  SeededRandom rng(derive_seed(options.seed, static_cast<std::uint64_t>(Stream::shared)));
  // Collected before the loop, so copies are never copied again. Hidden items qualify; without a
  // source, no album is added.
  std::vector<std::int64_t> sources;
  for (const Asset& a : library.assets)
    if (!a.trashed && !a.cloud_only) sources.push_back(a.pk);
  if (sources.empty()) return;
  for (std::int64_t i = 0; i < options.shared_albums; ++i) {
    Album album;
    album.pk = static_cast<std::int64_t>(library.albums.size()) + 1;
    album.kind = KIND_SHARED_ALBUM;
    album.title = title_of(i);
    album.uuid = rng.uuid();
    const std::string folder = "PhotoData/PhotoCloudSharingData/" + std::to_string(1000 + i) + "/" + album.uuid + "/100CLOUD";
    for (std::size_t c = 0; c < COPIES_PER_ALBUM; ++c) {
      // Draws may repeat within an album; each copy gets its own key, so the membership pairs stay
      // distinct.
      Asset copy = library.asset(sources[rng.below(sources.size())]);
      copy.pk = static_cast<std::int64_t>(library.assets.size()) + 1;
      copy.uuid = rng.uuid();
      copy.directory = folder;
      copy.filename = copy.original_filename;
      // Someone else's copy: neither hidden, a favourite, edited nor a frame of this library's bursts.
      copy.hidden = copy.favorite = copy.edited = false;
      copy.burst_uuid.clear();
      copy.pick_type = copy.visibility = 0;
      copy.saved_asset_type = SAVED_IN_SHARED_ALBUM;
      album.creation_date = copy.date_created;
      library.assets.push_back(std::move(copy));
      // The key is read from the stored item because copy has been moved from.
      library.memberships.push_back({album.pk, library.assets.back().pk});
    }
    library.albums.push_back(std::move(album));
  }
}

}  // namespace samplelib
