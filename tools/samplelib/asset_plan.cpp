/*
 * Builds the sample's photos and videos in memory from the options and the seed. plan_assets draws
 * and sorts the dates, gives each item its kind, name, zone and sizes, then marks shares of the
 * items with the help of share_of and pick_indices. One random stream runs through all the steps,
 * so adding, removing or moving a draw changes what follows for the same seed. Bursts rename their
 * frames, so they have to come before the step that moves items to CPLAssets and names them by
 * UUID.
 */
#include "tools/samplelib/asset_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/samplelib/random_streams.h"
#include "tools/samplelib/seeded_random.h"

namespace samplelib {
namespace {

// 2014-01-01 to 2025-01-01 in seconds since 2001-01-01 UTC.
constexpr std::uint64_t FIRST_DATE = 410227200;
constexpr std::uint64_t DATE_SPAN = 757382400 - FIRST_DATE;

// Where the items were taken: offsets east and west of UTC, half and quarter hours included.
struct TimeZone {
  std::int64_t offset;
  std::string_view name;
};
// Tokyo stands twice, so an item gets it with a chance of 2 in 9.
constexpr std::array<TimeZone, 9> TIME_ZONES = {{
    {32400, "Asia/Tokyo"}, {32400, "Asia/Tokyo"}, {0, "Europe/London"}, {3600, "Europe/Paris"},
    {-18000, "America/New_York"}, {-25200, "America/Denver"}, {-28800, "America/Los_Angeles"},
    {19800, "Asia/Kolkata"}, {-12600, "America/St_Johns"},
}};

// File names wrap after IMG_9999, as on a phone.
constexpr std::int64_t MAX_FILE_NUMBER = 9999;

// With 1000 files per folder, index 2500 gives 100 + 2 and so DCIM/102APPLE. files_per_folder must
// not be zero.
std::string directory_of(std::int64_t index, std::int64_t files_per_folder) {
  return "DCIM/" + std::to_string(100 + index / files_per_folder) + "APPLE";
}

// Index 9998 gives IMG_9999 and index 9999 gives IMG_0001 again, so a name identifies an item only
// together with its directory.
std::string filename_of(std::int64_t index, std::string_view extension) {
  char number[8];
  std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(index % MAX_FILE_NUMBER + 1));
  return "IMG_" + std::string(number) + std::string(extension);
}

// A fraction above zero yields at least one: 0.001 of 100 rounds to 0 and becomes 1. The result
// can exceed the candidates there are; pick_indices caps it.
std::int64_t share_of(std::int64_t n, double fraction) {
  if (fraction <= 0) return 0;
  return std::max<std::int64_t>(1, std::llround(static_cast<double>(n) * fraction));
}

// `count` distinct indices from [first, n), picked by a partial shuffle.
std::vector<std::int64_t> pick_indices(SeededRandom& rng, std::int64_t first, std::int64_t n, std::int64_t count) {
  std::vector<std::int64_t> pool;
  for (std::int64_t i = first; i < n; ++i) pool.push_back(i);
  const auto k = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(pool.size())));
  // Step i swaps a random entry of the unsettled tail into place i. In a pool of 5, step 2 draws
  // an offset of 0 to 2 and so takes from places 2 to 4; nothing is picked twice. The result stays
  // in draw order, not sorted.
  for (std::size_t i = 0; i < k; ++i) std::swap(pool[i], pool[i + rng.below(pool.size() - i)]);
  pool.resize(k);
  return pool;
}

// ZAVALANCHEPICKTYPE bits.
constexpr int PICK_NOT_SELECTED = 2;
constexpr int PICK_DEFAULT = 4;
constexpr int PICK_KEY_PHOTO = 16;

// Runs of BURST_FRAMES items after the ones that show each media kind become plain photos taken in
// one second, the first frame the pick and key photo. The last run of the library stays free.
void make_bursts(SeededRandom& rng, const Options& options, std::vector<Asset>& assets) {
  const auto first = static_cast<std::int64_t>(media_kinds().size());
  // With 10 kinds, 50 items and 4 frames this is 40 / 4 - 1 = 9 runs, numbered 0 to 8. Fewer than
  // two whole runs leave no bursts.
  const std::int64_t runs = (static_cast<std::int64_t>(assets.size()) - first) / BURST_FRAMES - 1;
  if (runs <= 0) return;
  for (std::int64_t run : pick_indices(rng, 0, runs, options.bursts)) {
    const std::string uuid = rng.uuid();
    const std::int64_t start = first + run * BURST_FRAMES;
    // Refers to the same element as the first frame. That frame adds 0.0 to its own date, so the
    // later frames still read the original date.
    const Asset& pick = assets[static_cast<std::size_t>(start)];
    for (std::int64_t i = 0; i < BURST_FRAMES; ++i) {
      Asset& frame = assets[static_cast<std::size_t>(start + i)];
      frame.kind = &media_kinds()[0];
      frame.filename = filename_of(start + i, frame.kind->extension);
      frame.companion_size = 0;
      frame.date_created = pick.date_created + static_cast<double>(i) / 10.0;
      frame.timezone_offset = pick.timezone_offset;
      frame.timezone_name = pick.timezone_name;
      frame.burst_uuid = uuid;
      frame.pick_type = i == 0 ? PICK_DEFAULT | PICK_KEY_PHOTO : PICK_NOT_SELECTED;
      frame.visibility = i == 0 ? 0 : 2;
    }
  }
}

}  // namespace

std::vector<Asset> plan_assets(const Options& options) {
  SeededRandom rng(derive_seed(options.seed, static_cast<std::uint64_t>(Stream::assets)));
  const std::int64_t n = options.items;
  const auto kinds = media_kinds();

  std::vector<double> dates;
  dates.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    dates.push_back(static_cast<double>(FIRST_DATE + rng.below(DATE_SPAN)) + static_cast<double>(rng.below(1000)) / 1000.0);
  }
  std::ranges::sort(dates);

  std::vector<Asset> assets(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    Asset& a = assets[static_cast<std::size_t>(i)];
    a.pk = i + 1;
    a.kind = i < static_cast<std::int64_t>(kinds.size()) ? &kinds[static_cast<std::size_t>(i)]
                                                         : &media_kind_by_weight(rng.below(total_media_weight()));
    a.directory = directory_of(i, options.files_per_folder);
    a.filename = filename_of(i, a.kind->extension);
    a.original_filename = a.filename;
    a.date_created = dates[static_cast<std::size_t>(i)];
    const TimeZone& zone = TIME_ZONES[rng.below(TIME_ZONES.size())];
    a.timezone_offset = zone.offset;
    a.timezone_name = zone.name;
    a.uuid = rng.uuid();
    a.size = rng.between(options.min_size, options.max_size);
    if (a.kind->live_pair) a.companion_size = rng.between(options.min_size, options.max_size);
  }

  // The items that show each kind are left out of these picks; with no items beyond them the pool
  // is empty and nothing is marked. The picks are independent, so one item can be both trashed and
  // cloud-only.
  const auto protected_count = static_cast<std::int64_t>(kinds.size());
  for (std::int64_t i : pick_indices(rng, protected_count, n, share_of(n, options.trashed_fraction))) {
    assets[static_cast<std::size_t>(i)].trashed = true;
  }
  for (std::int64_t i : pick_indices(rng, protected_count, n, share_of(n, options.cloud_only_fraction))) {
    assets[static_cast<std::size_t>(i)].cloud_only = true;
  }
  for (Asset& a : assets) {
    // Fixed by key and not drawn: 11 and 22 are favorites, 3 and 10 are edited, 66 is both.
    a.favorite = a.pk % 11 == 0;
    a.edited = a.pk % 7 == 3;
  }
  for (std::int64_t i : pick_indices(rng, protected_count, n, share_of(n, options.hidden_fraction))) {
    assets[static_cast<std::size_t>(i)].hidden = true;
  }
  make_bursts(rng, options, assets);
  // Drawn from every item: the first of each kind may be one too, so that every kind shows there.
  for (std::int64_t i : pick_indices(rng, 0, n, share_of(n, options.icloud_fraction))) {
    Asset& a = assets[static_cast<std::size_t>(i)];
    // Only the stored path changes; original_filename keeps its IMG_ name.
    a.directory = cpl_assets_directory(a.pk);
    a.filename = a.uuid + std::string(a.kind->extension);
  }
  return assets;
}

}  // namespace samplelib
