// The long loops of a run outside the placements (reading the library, walking the cache, verify's
// look-up, the album folders' moves after renames): each shows its running count every so many
// items and, however slowly the items go, at least every two seconds, on the counter line and in
// the progress of its phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/backup/reconcile.h"
#include "engine/backup/state_file.h"
#include "engine/download/cached_files.h"
#include "engine/download/content_hash.h"
#include "engine/download/edit_times.h"
#include "engine/frame/names.h"
#include "engine/frame/channels.h"
#include "engine/frame/language.h"
#include "engine/library/parse_albums.h"
#include "engine/library/reading_progress.h"
#include "engine/platform/paths.h"
#include "engine/run/verify_cache.h"
#include "tests/support/capture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/report_times.h"
#include "tests/support/temp_dir.h"
#include "tools/samplelib/sample_phone.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

constexpr int CACHED = 120;
constexpr int RENAMED = 60;

std::string cached(int i) { return "DCIM/10" + std::to_string(i % 3) + "APPLE/IMG_" + std::to_string(i) + ".JPG"; }

void fill_cache(const fs::path& cache) {
  for (int i = 0; i < CACHED; ++i) test::write_file(cache / cached(i), "photo " + std::to_string(i));
}

// RENAMED albums recorded under their old names, each folder with a photo; now all renamed.
CurrentAlbums renamed_albums(const fs::path& out) {
  StateRecord record;
  CurrentAlbums albums;
  for (int i = 0; i < RENAMED; ++i) {
    const std::string key = "key" + std::to_string(i);
    record.albums[key] = "Old " + std::to_string(i);
    test::write_file(out / ("Old " + std::to_string(i)) / "IMG_0001.JPG", "photo");
    albums.push_back({"New " + std::to_string(i), key});
  }
  save_state_record(out, record);
  return albums;
}

// CACHED edited photos, none of whose renders is in the cache.
struct EditedLibrary {
  EditedLibrary() {
    for (int i = 0; i < CACHED; ++i) items.push_back(*index.edited.insert(*index.all_files.insert(cached(i)).first).first);
  }
  AlbumIndex index;
  std::vector<std::string_view> items;
};

struct Loop {
  const char* name;
  const char* label;  // the counter line's text up to its count
  const char* phase;
  std::size_t every;  // items between reports by count; 0: more items than a quick test makes
  std::function<std::function<void()>(const fs::path& dir)> prepare;  // gives the loop to time
};

const Loop LOOPS[] = {
    {"reading the library", "reading the Photos library… ", "read", ReadingProgress::EVERY,
     [](const fs::path& dir) -> std::function<void()> {
       samplelib::Options options;
       options.items = 5000;
       options.albums = 50;
       options.folders = 10;
       options.memberships = 15000;
       options.write_files = false;
       samplelib::write_sample_phone(dir / "phone", options);
       return [db = dir / "phone" / "PhotoData" / "Photos.sqlite"] { parse_albums(db); };
     }},
    {"walking the cache", "looking through the cache… ", "cache", 0,
     [](const fs::path& dir) -> std::function<void()> {
       fill_cache(dir / "cache");
       return [cache = dir / "cache"] { for_each_cached_file(cache, "cache", [](CachedFile&&) {}); };
     }},
    {"verify's look-up, walk and reads", "looking up the cached files… ", "verify", 0,
     [](const fs::path& dir) -> std::function<void()> {
       const fs::path cache = dir / "cache";
       fill_cache(cache);
       auto entries = std::make_shared<RecordEntries>();
       for (int i = 0; i < CACHED; ++i) entries->insert_or_assign(cached(i), hash_file(cache / cached(i)));
       return [cache, entries] {
         Findings findings;
         verify_cache(cache, *entries, findings);
         EXPECT_TRUE(findings.empty());
       };
     }},
    {"looking up the cached edits", "looking up the cached edits… ", "cache", 0,
     [](const fs::path& dir) -> std::function<void()> {
       return [cache = dir / "cache", edited = std::make_shared<EditedLibrary>()] {
         EditTimes(cache).set_aside_changed(edited->index, edited->items);
       };
     }},
    {"checking the record of the edits", "checking the record of the edits… ", "cache", 0,
     [](const fs::path& dir) -> std::function<void()> {
       std::string record = "{";
       for (int i = 0; i < CACHED; ++i) record += (i ? ", \"" : "\"") + cached(i) + "\": 1.5";
       test::write_file(dir / "cache" / std::string(EDIT_TIMES), record + "}");
       return [cache = dir / "cache"] { EditTimes(cache).record({}, {}, {}); };
     }},
    {"moving renamed albums' folders", "moving album folders… ", "reconcile", 100,
     [](const fs::path& dir) -> std::function<void()> {
       const fs::path out = dir / "out";
       return [out, albums = renamed_albums(out)] {
         StateRecord prev = load_state(out);
         reconcile(out, albums, prev);
         EXPECT_TRUE(fs::is_regular_file(out / ("New " + std::to_string(RENAMED - 1)) / "IMG_0001.JPG"));
       };
     }},
};

TEST(LongLoops, EachReportsEveryNItemsAndAtLeastEveryTwoSeconds) {
  set_language("en");
  for (const Loop& loop : LOOPS) {
    SCOPED_TRACE(loop.name);
    {
      // A still clock: the counts alone decide.
      test::TempDir dir;
      const auto run = loop.prepare(dir.path());
      test::FakeClock still;
      test::ReportTimes reports(still);
      run();
      const std::vector<std::uint64_t>& counts = reports.counts(loop.label);
      if (loop.every != 0) {
        ASSERT_GE(counts.size(), 2u);
        std::uint64_t last = 0;
        for (const std::uint64_t n : counts) {
          EXPECT_LE(n - last, 2 * loop.every) << n;
          last = n;
        }
      }
      // The last count stands on a line of its own, whole; nothing when no count was shown.
      if (!counts.empty()) {
        EXPECT_TRUE(reports.closed(loop.label));
      }
    }
    {
      // A clock that moves on at every reading stands for a slow disk or a large library: never two
      // seconds without a report.
      test::TempDir dir;
      const auto run = loop.prepare(dir.path());
      test::FakeClock slow;
      test::ReportTimes reports(slow);
      slow.tick = 0.1;
      run();
      slow.tick = 0;
      ASSERT_GE(reports.times(loop.label).size(), 5u);
      EXPECT_LE(test::longest_silence(reports.times(loop.label)), 2.0);
      ASSERT_GE(reports.progress_times(loop.phase).size(), 5u);
      EXPECT_LE(test::longest_silence(reports.progress_times(loop.phase)), 2.0);
    }
  }
  set_language("ja");
}

}  // namespace
}  // namespace ae
