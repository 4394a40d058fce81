// The library of every iOS version's layout, read as the Photos app shows it: what samplelib says
// a reader should find, and, in a layout that lacks one of the columns that came and went between
// versions, that column's facts as not set, never an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/library/parse_albums.h"
#include "engine/library/shown_items.h"
#include "tests/support/capture.h"
#include "tests/support/sql_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/samplelib/sample_phone.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

struct Sample {
  explicit Sample(int ios, std::uint64_t seed = 1)
      : summary(samplelib::write_sample_phone(dir / "phone", samplelib::Options{.seed = seed, .shared_albums = 2,
                                                                                 .ios = ios, .write_files = false})) {}
  fs::path db() const { return dir / "phone" / "PhotoData" / "Photos.sqlite"; }

  test::TempDir dir;
  samplelib::Summary summary;
};

template <class Items>
std::multiset<std::string> as_set(const Items& items) {
  return {items.begin(), items.end()};
}

// The counts of one read, as the review shows them.
struct Reading {
  std::size_t library = 0, album_members = 0, hidden = 0, favorites = 0, edited = 0, edit_times = 0, bursts = 0,
              frames_set_aside = 0, shared_items = 0;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
  return os << "library " << r.library << " (" << r.album_members << " in albums), hidden " << r.hidden << ", favorites " << r.favorites << ", edited "
            << r.edited << " (" << r.edit_times << " timed), bursts " << r.bursts << " (" << r.frames_set_aside
            << " frames), shared " << r.shared_items;
}

Reading reading_of(const AlbumIndex& index) {
  const ShownItems shown = shown_items(index);
  Reading r{shown.library.size(), 0, shown.hidden.size(), shown.favorites.size(), index.edited.size(),
            index.edit_times.size(), shown.bursts.size(), 0, shared_album_items(index).size()};
  for (const auto& [path, members] : index.albums) r.album_members += members.size();
  for (const BurstGroup& b : shown.bursts) r.frames_set_aside += b.frames.size();
  return r;
}

Reading reading_of(const samplelib::Summary& s) {
  const auto n = [](std::int64_t v) { return static_cast<std::size_t>(v); };
  Reading r{s.library.size(),  0,           n(s.hidden_items),           n(s.favorite_items),      n(s.edited_items),
            n(s.edited_items), n(s.bursts), n(s.burst_frames_set_aside), n(s.shared_album_items)};
  for (const samplelib::ExpectedAlbum& album : s.albums) r.album_members += album.members.size();
  return r;
}

// AlbumKey → the album's path in the index.
std::map<std::string, std::string> paths_by_key(const AlbumIndex& index) {
  std::map<std::string, std::string> paths;
  for (const auto& [path, key] : index.album_keys) paths[key] = path;
  return paths;
}

TEST(IosLayouts, EveryVersionReadsAsThePhotosAppShowsIt) {
  const test::ChannelCapture quiet;  // the clash warnings of the feature albums
  // Seed 10's burst has lost its pick to the trash: a frame set aside stands for it.
  for (int ios = samplelib::OLDEST_IOS; ios <= samplelib::NEWEST_IOS; ++ios) {
    for (const std::uint64_t seed : {1, 10}) {
      SCOPED_TRACE("iOS " + std::to_string(ios) + ", seed " + std::to_string(seed));
      const Sample sample(ios, seed);
      const samplelib::Summary& s = sample.summary;
      const AlbumIndex index = parse_albums(sample.db());
      EXPECT_EQ(reading_of(index), reading_of(s));
      ASSERT_GT(s.hidden_items * s.favorite_items * s.edited_items * s.bursts * s.shared_album_items, 0)
          << "the sample shows every fact";

      const ShownItems shown = shown_items(index);
      EXPECT_EQ(as_set(shown.library), as_set(s.library));
      const auto paths = paths_by_key(index);
      std::size_t albums = 0;
      for (const samplelib::ExpectedAlbum& album : s.albums) {
        if (album.members.empty() && album.hidden_members.empty()) continue;
        ++albums;
        const auto path = paths.find(album.uuid);
        ASSERT_NE(path, paths.end()) << album.title;
        // The members in the order the database returns them, which need not be the table's.
        EXPECT_EQ(as_set(*index.albums.find(path->second)), as_set(album.members)) << album.title;
        const auto hidden = index.hidden_members.find(path->second);
        EXPECT_EQ(hidden == index.hidden_members.end() ? std::multiset<std::string>{} : as_set(hidden->second),
                  as_set(album.hidden_members))
            << album.title;
      }
      EXPECT_EQ(index.albums.size(), albums);
      EXPECT_EQ(index.shared_albums.size(), static_cast<std::size_t>(s.shared_albums));
    }
  }
}

TEST(IosLayouts, AColumnTheLayoutLacksReadsAsNotSet) {
  // How the reading of the full layout changes without the column.
  using Change = std::function<void(Reading&, const AlbumIndex& full, const ShownItems& shown)>;
  const Change unchanged = [](Reading&, const AlbumIndex&, const ShownItems&) {};
  const Change no_edits = [](Reading& r, const AlbumIndex&, const ShownItems&) { r.edited = r.edit_times = 0; };
  struct Case {
    const char* column;
    int ios;
    Change without;
  };
  const Case cases[] = {
      // Hidden items are shown like any other: in the library, their albums and the favourites,
      // or with the frames of their burst set aside.
      {"ZHIDDEN", 18,
       [](Reading& r, const AlbumIndex& full, const ShownItems& shown) {
         std::size_t hidden_frames = 0;
         for (const BurstGroup& b : shown.bursts) hidden_frames += b.hidden_frames.size();
         r.library += r.hidden - hidden_frames;
         r.frames_set_aside += hidden_frames;
         for (const auto& [path, members] : full.hidden_members) r.album_members += members.size();
         r.favorites = full.favorites.size();
         r.hidden = 0;
       }},
      {"ZFAVORITE", 18, [](Reading& r, const AlbumIndex&, const ShownItems&) { r.favorites = 0; }},
      // No burst at all: every frame is in the library.
      {"ZAVALANCHEUUID", 18,
       [](Reading& r, const AlbumIndex&, const ShownItems&) {
         r.library += r.frames_set_aside;
         r.bursts = r.frames_set_aside = 0;
       }},
      // Either of the two tells the frames set aside: the visibility state, else the pick bits.
      {"ZAVALANCHEPICKTYPE", 18, unchanged},
      {"ZVISIBILITYSTATE", 18, unchanged},
      {"ZHASADJUSTMENTS", 17, no_edits},
      {"ZADJUSTMENTSSTATE", 18, no_edits},
      // Edits without their time are still edits; only a new edit cannot be told from the old.
      {"ZADJUSTMENTTIMESTAMP", 17, [](Reading& r, const AlbumIndex&, const ShownItems&) { r.edit_times = 0; }},
      {"ZADJUSTMENTTIMESTAMP", 18, [](Reading& r, const AlbumIndex&, const ShownItems&) { r.edit_times = 0; }},
      // The shared albums are known by their kind; the saved-asset type changes nothing.
      {"ZSAVEDASSETTYPE", 18, unchanged},
  };
  const test::ChannelCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " missing from iOS " + std::to_string(c.ios));
    const Sample sample(c.ios);
    const AlbumIndex full = parse_albums(sample.db());
    Reading expected = reading_of(full);
    c.without(expected, full, shown_items(full));
    test::exec_sql(sample.db(), std::string("ALTER TABLE ZASSET DROP COLUMN ") + c.column + ";");
    AlbumIndex index;
    ASSERT_NO_THROW(index = parse_albums(sample.db()));
    EXPECT_EQ(reading_of(index), expected);
  }
}

}  // namespace
}  // namespace ae
