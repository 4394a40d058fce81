/*
 * Turns a set of options into a sample phone on disk: it checks them, prepares the output folder,
 * plans the library, writes the database and, if asked, the media files. Database, summary and
 * files are all made from the same Library, after the shared albums have joined it, so they
 * describe the same items. Validation comes before anything touches the disk, so bad options leave
 * no folder behind.
 */
#include "tools/samplelib/sample_phone.h"

#include <stdexcept>

#include "tools/samplelib/album_plan.h"
#include "tools/samplelib/asset_plan.h"
#include "tools/samplelib/dcim_files.h"
#include "tools/samplelib/media_kind.h"
#include "tools/samplelib/photos_db.h"
#include "tools/samplelib/photos_schema.h"
#include "tools/samplelib/shared_albums.h"
#include "tools/samplelib/summary.h"

namespace samplelib {
namespace {

namespace fs = std::filesystem;

// DCIM folders run from 100APPLE to 999APPLE.
constexpr std::int64_t MAX_DCIM_FOLDERS = 900;

void require(bool ok, const std::string& message) {
  if (!ok) throw std::invalid_argument(message);
}

// The first check that fails decides the message. A fraction that is NaN is rejected too, because
// both of its comparisons are false.
void validate(const Options& o) {
  const auto kinds = static_cast<std::int64_t>(media_kinds().size());
  require(o.items > kinds, "items must be more than " + std::to_string(kinds) + ", one of each media kind and more");
  require(o.albums >= feature_album_count(), "albums must be at least " + std::to_string(feature_album_count()));
  require(o.folders >= feature_folder_count(), "folders must be at least " + std::to_string(feature_folder_count()));
  require(o.depth >= 1 && o.depth <= 3, "depth must be 1, 2 or 3");
  require(o.memberships >= 0, "memberships must not be negative");
  require(o.min_size <= o.max_size, "min-size must not exceed max-size");
  require(o.cloud_only_fraction >= 0 && o.cloud_only_fraction <= 1, "cloud-only fraction must lie in [0, 1]");
  require(o.trashed_fraction >= 0 && o.trashed_fraction <= 1, "trashed fraction must lie in [0, 1]");
  require(o.icloud_fraction >= 0 && o.icloud_fraction <= 1, "iCloud Photos fraction must lie in [0, 1]");
  require(o.shared_albums >= 0, "shared albums must not be negative");
  require(o.hidden_fraction >= 0 && o.hidden_fraction <= 1, "hidden fraction must lie in [0, 1]");
  require(o.bursts >= 0, "bursts must not be negative");
  require(o.files_per_folder >= 1, "files per folder must be at least 1");
  // Counts folders from the last item's zero-based index: with 1000 files each, 900000 items give
  // 899 and pass, while 900001 give 900 and throw. The check above must come first, as it rules
  // out a division by zero.
  require((o.items - 1) / o.files_per_folder < MAX_DCIM_FOLDERS, "too many items for 900 DCIM folders");
  require(o.join_table_number >= 1, "join table number must be positive");
  require(o.ios >= OLDEST_IOS && o.ios <= NEWEST_IOS, "iOS version must be " + std::to_string(OLDEST_IOS) + " to " +
                                                          std::to_string(NEWEST_IOS));
}

void prepare_output(const fs::path& out) {
  if (fs::exists(out) && !fs::is_empty(out)) throw std::runtime_error(out.string() + " exists and is not empty");
  fs::create_directories(out / "PhotoData");
}

}  // namespace

Summary write_sample_phone(const fs::path& out, const Options& options) {
  validate(options);
  prepare_output(out);

  Library library;
  library.assets = plan_assets(options);
  AlbumPlan albums = plan_albums(options, options.items);
  library.albums = std::move(albums.albums);
  library.memberships = std::move(albums.memberships);
  // Must follow both plans: it copies from the planned items and continues the item and album keys
  // from the current list lengths.
  add_shared_albums(library, options);

  // The join table number serves as the album entity, so it also becomes Z_ENT of the album rows.
  write_photos_db(out / "PhotoData" / "Photos.sqlite", library, options.join_table_number, options.ios,
                  options.seed);
  Summary summary = summarize(library, options.ios);
  // File totals are known only after writing, so they are filled into a summary already made from
  // the library.
  if (options.write_files) {
    const FileTotals totals = write_dcim_files(out, library, options.seed);
    summary.files_written = totals.files;
    summary.bytes_written = totals.bytes;
  }
  return summary;
}

}  // namespace samplelib
