// A phone with iCloud Photos: photos that came back from iCloud are kept in
// PhotoData/CPLAssets/group<N> under their UUIDs, not in DCIM. They are fetched, placed, checked
// and trusted by a fast rescan as DCIM's are.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/library/edit_renders.h"
#include "tests/backup_run/backup_fixture.h"
#include "tools/samplelib/sqlite_handle.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

class ICloudPhotos : public BackupRunTest {
 protected:
  // Moves every third item whose file is on the phone out of DCIM, as a restore from iCloud does.
  std::vector<std::string> restore_a_third() {
    std::vector<std::string> moved;
    auto app = photos_app();
    int i = 0;
    for (const std::string& item : app.library_items())
      if (fs::exists(phone_ / item) && i++ % 3 == 0) moved.push_back(app.restore_from_icloud(item));
    return moved;
  }
  // The first `n` items of the library whose files are on the phone.
  std::vector<std::string> photos_on_phone(std::size_t n) {
    std::vector<std::string> photos;
    for (const std::string& item : photos_app().library_items())
      if (fs::exists(phone_ / item) && photos.size() < n) photos.push_back(item);
    return photos;
  }
  // Every file on the phone below a folder, as AssetPaths.
  std::set<std::string> phone_files(const std::string& folder) const {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(phone_ / folder))
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), phone_).generic_string());
    return files;
  }
};

TEST_F(ICloudPhotos, PhotosOutsideDcimAreBackedUpLikeThoseInIt) {
  start_phone(small_phone());
  const std::vector<std::string> moved = restore_a_third();
  ASSERT_GE(moved.size(), 8u);
  // A path from the database that leaves the photo trees is refused and never asked for.
  {
    samplelib::Database db(phone_ / "PhotoData" / "Photos.sqlite");
    db.exec("UPDATE ZASSET SET ZDIRECTORY = 'PhotoData/CPLAssets/../../Library' WHERE ZFILENAME = '" +
            moved.back().substr(moved.back().rfind('/') + 1) + "'");
  }
  const std::string refused = "PhotoData/CPLAssets/../../Library/" + moved.back().substr(moved.back().rfind('/') + 1);
  // A file that the library names and the phone lacks, though the library does not mark it as kept
  // in iCloud only.
  const std::string absent = moved[1];
  fs::remove(phone_ / absent);

  // Listed: DCIM and the folders that the library names (the refused item's own is no longer).
  std::set<std::string> on_phone = phone_files("DCIM");
  on_phone.merge(phone_files("PhotoData/CPLAssets"));
  std::erase_if(on_phone, [&](const std::string& f) { return f.starts_with(fs::path(moved.back()).parent_path().string() + "/"); });
  // and the renders of the library's edited items, wherever their originals are
  for (const std::string_view item : read_library().edited)
    for (const std::string& render : edit_renders(item))
      if (fs::exists(phone_ / render)) on_phone.insert(render);
  const std::string count = std::to_string(on_phone.size());

  auto r = backup({"--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   would download " + count + " files ("), std::string::npos) << r.out;

  r = backup({"--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   ⚠ ignored a suspicious path in the Photos database: " + refused + "\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   " + count + " photos/videos on device"), std::string::npos) << r.out;

  // Every member on the phone is in its album folder as the very file of the cache.
  const AlbumIndex library = read_library();
  std::size_t outside = 0;
  for (const auto& [path, members] : library.albums) {
    const auto files = files_in(out_ / path);
    for (const std::string_view member : members) {
      const std::string m(member);
      if (!fs::exists(phone_ / m)) continue;  // kept in iCloud only, or the one file gone
      EXPECT_TRUE(files.contains(identity(cached(m)))) << path << " lacks " << m;
      outside += m.starts_with("PhotoData/CPLAssets/group");
    }
  }
  EXPECT_GT(outside, 0u);
  // Under the names the user knows: the original file name, with the date prefix, and the Live
  // Photo movie beside it.
  for (const auto& entry : fs::recursive_directory_iterator(out_)) {
    if (!entry.is_regular_file() || entry.path().string().starts_with(cache_.string())) continue;
    const std::string name = entry.path().filename().string();
    for (const std::string& m : moved) EXPECT_EQ(name.find(fs::path(m).stem().string()), std::string::npos) << name;
  }
  std::size_t live_photos = 0;
  for (const std::string& m : moved) {
    const std::string movie = (fs::path(m).parent_path() / fs::path(m).stem()).string() + ".MOV";
    if (m == moved.back() || !fs::exists(phone_ / movie)) continue;  // the refused one is not fetched
    ++live_photos;
    EXPECT_GE(fs::hard_link_count(cached(movie)), 2u) << movie;
  }
  EXPECT_GT(live_photos, 0u);
  // The cloud-only report names only what is not on the phone, each item once, and says why; the
  // summary counts items, however many albums hold them, and advises what helps.
  const std::string report = read_file(out_ / "_cloud_only_photos.txt");
  for (const std::string& m : moved) {
    EXPECT_TRUE(m == absent || report.find(m) == std::string::npos) << m;
  }
  const auto line = report.find("\n" + absent + "\t");
  ASSERT_NE(line, std::string::npos) << report;
  EXPECT_EQ(report.find("\n" + absent + "\t", line + 1), std::string::npos) << report;
  EXPECT_TRUE(report.substr(line + 1, report.find('\n', line + 1) - line - 1).ends_with("\tnot on the iPhone")) << report;
  std::size_t not_on_phone = 0;
  for (const std::string& item : library.all_files) not_on_phone += !fs::exists(phone_ / item);
  const std::string optimized = std::to_string(library.not_local.size());
  EXPECT_NE(r.out.find("   ※ " + std::to_string(not_on_phone) + " files were not found on the device (" + optimized +
                       " of them are iCloud-optimized).\n     Set Settings → Photos → \"Download and Keep Originals\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   ⚠ In the library but not on the iPhone: 1 photos/videos → list: "), std::string::npos) << r.out;

  // A fast rescan asks the phone about no cached file outside DCIM either, and changes nothing.
  const auto complete = snapshot(out_);
  for (const std::string& file : phone_files("PhotoData/CPLAssets")) devsim().fail(SimFileOp::stat, file, 10);
  r = backup({"--fast-rescan", "--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(snapshot(out_), complete) << tree_difference(complete, snapshot(out_));

  // --verify judges the files outside DCIM too.
  r = backup({"--verify"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  fs::resize_file(cached(moved.front()), fs::file_size(cached(moved.front())) + 1);
  r = backup({"--verify"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(moved.front()), std::string::npos) << r.out;
}

// A phone set up from iCloud, as samplelib writes it: a third of the items in CPLAssets (Live
// Photos among them, their movies in both forms), shared albums beside. Every album, item by item,
// and every shared album is complete, and the cloud-only report names exactly what the library
// keeps in iCloud only.
TEST_F(ICloudPhotos, AnICloudStylePhoneBacksUpCompletely) {
  samplelib::Options o = small_phone();
  o.icloud_fraction = 1.0 / 3;
  o.shared_albums = 3;
  start_phone(o);
  const auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const AlbumIndex library = read_library();
  std::size_t outside = 0, movies = 0;
  for (const auto* albums : {&library.albums, &library.shared_albums}) {
    for (const auto& [path, members] : *albums) {
      const fs::path folder = albums == &library.albums ? out_ / path : out_ / "_Shared Albums" / path;
      const auto files = files_in(folder);
      for (const std::string_view member : members) {
        const std::string m(member);
        if (library.not_local.contains(m)) continue;
        EXPECT_TRUE(files.contains(identity(cached(m)))) << folder << " lacks " << m;
        outside += !m.starts_with("DCIM/");
        for (const std::string& movie : {m.substr(0, m.rfind('.')) + ".MOV", m.substr(0, m.rfind('.')) + "_3.mov"})
          if (fs::exists(phone_ / movie)) movies += files.contains(identity(cached(movie)));
      }
    }
  }
  EXPECT_GT(outside, 10u);
  EXPECT_GT(movies, 0u);
  EXPECT_EQ(library.shared_albums.size(), 3u);
  std::set<std::string> reported;
  std::istringstream report(read_file(out_ / "_cloud_only_photos.txt"));
  for (std::string line; std::getline(report, line);)
    if (line.find('\t') != std::string::npos) reported.insert(line.substr(0, line.find('\t')));
  EXPECT_EQ(reported, std::set<std::string>(library.not_local.begin(), library.not_local.end()));
  EXPECT_NE(r.out.find("   3 shared albums / 9 photos & videos"), std::string::npos) << r.out;
}

// A restore from iCloud between two backups: the phone moves photos from DCIM into CPLAssets under
// their UUIDs. Each album folder keeps each photo once, under the same name (now a link to the new
// cached file), and nothing goes into the removed folder.
TEST_F(ICloudPhotos, ARestoreFromICloudMovesNothingAway) {
  start_phone(small_phone());
  ASSERT_EQ(backup({"--prune"}).status, 0);
  const auto before = snapshot(out_);
  const std::vector<std::string> moved = restore_a_third();

  const auto r = backup({"--prune", "--refresh-db"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("🗑"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(out_ / "_Removed"));
  const auto after = snapshot(out_);
  const auto outside_cache = [&](const auto& tree) {
    std::set<std::string> names;
    for (const auto& [name, entry] : tree)
      if (!name.starts_with("_cache_DCIM")) names.insert(name);
    return names;
  };
  EXPECT_EQ(outside_cache(after), outside_cache(before));

  const AlbumIndex library = read_library();
  for (const auto& [path, members] : library.albums) {
    const auto files = files_in(out_ / path);
    for (const std::string_view m : members)
      EXPECT_TRUE(!fs::exists(phone_ / m) || files.contains(identity(cached(std::string(m))))) << path << " lacks " << m;
  }
  EXPECT_TRUE(fs::exists(cached(moved.front())));
  EXPECT_EQ(backup({"--verify"}).status, 0);
}

// Shared albums that the user follows go under their own special folder, apart from the user's
// albums (one is titled like a user album, one like a special folder), never into the unsorted or
// media-type folders; the folder follows a language switch, and the prune looks after it.
TEST_F(ICloudPhotos, SharedAlbumsHaveAFolderOfTheirOwn) {
  start_phone(small_phone());
  auto app = photos_app();
  const std::vector<std::string> photos = photos_on_phone(4);
  ASSERT_EQ(photos.size(), 4u);
  const std::string family = app.add_to_shared_album("Family Share", photos[0]);
  app.add_to_shared_album("Family Share", photos[1]);
  const std::string trip = app.add_to_shared_album("Trip", photos[2]);
  app.add_to_shared_album("_Unsorted", photos[3]);

  auto r = backup({"--media-types", "all"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   3 shared albums / 4 photos & videos → _Shared Albums (shared-album copies are reduced: "
                       "photos 2048 px on the long edge, videos 720p)\n"
                       "     📁 _Shared Albums/Family Share  (2)\n"
                       "     📁 _Shared Albums/Trip  (1)\n"),
            std::string::npos)
      << r.out;
  const fs::path shared = out_ / "_Shared Albums";
  EXPECT_EQ(files_in(shared / "Family Share").size(), 2u);
  EXPECT_TRUE(files_in(shared / "Family Share").contains(identity(cached(family))));
  EXPECT_TRUE(files_in(shared / "Trip").contains(identity(cached(trip))));
  EXPECT_EQ(files_below(shared).size(), 4u);
  // The copies are nowhere else: not in the user's Trip, the unsorted tree or the media types.
  std::set<std::pair<dev_t, ino_t>> copies = files_below(shared);
  for (const auto& entry : fs::directory_iterator(out_)) {
    if (entry.path() == shared || entry.path() == cache_ || !entry.is_directory()) continue;
    for (const auto& id : files_below(entry.path())) EXPECT_FALSE(copies.contains(id)) << entry.path();
  }

  // A language switch moves the folder; a photo taken out of a shared album goes to the removed
  // folder with --prune.
  {
    samplelib::Database db(phone_ / "PhotoData" / "Photos.sqlite");
    db.exec("DELETE FROM Z_28ASSETS WHERE Z_3ASSETS = (SELECT Z_PK FROM ZASSET WHERE ZDIRECTORY || '/' || ZFILENAME = '" +
            family + "')");
  }
  r = backup({"--lang", "ja", "--prune", "--refresh-db"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_EQ(files_in(out_ / "_共有アルバム" / "Family Share").size(), 1u);
  EXPECT_FALSE(files_below(out_ / "_削除済み").empty());
  EXPECT_EQ(backup({"--verify"}).status, 0);
}

// The shared albums are followed as the user's are: one that its owner renamed keeps its folder
// under the new name, also across a language switch, and one that the user left moves into the
// removed folder with --prune. The state file keeps them apart from the user's albums, which a
// version without shared albums reads as all there is.
TEST_F(ICloudPhotos, SharedAlbumsAreFollowedWhenRenamedAndMovedAwayWhenLeft) {
  start_phone(small_phone());
  auto app = photos_app();
  const std::vector<std::string> photos = photos_on_phone(3);
  ASSERT_EQ(photos.size(), 3u);
  app.add_to_shared_album("Family Share", photos[0]);
  app.add_to_shared_album("Family Share", photos[1]);
  app.add_to_shared_album("Trip", photos[2]);
  ASSERT_EQ(backup().status, 0);
  const fs::path shared = out_ / "_Shared Albums";
  const auto family = files_in(shared / "Family Share");
  const auto trip = files_in(shared / "Trip");
  ASSERT_EQ(family.size(), 2u);
  ASSERT_EQ(trip.size(), 1u);
  const AlbumIndex library = read_library();
  const std::string family_key = library.shared_album_keys.at("Family Share");
  const std::string trip_key = library.shared_album_keys.at("Trip");
  const auto state = [&] { return nlohmann::json::parse(read_file(out_ / "_album_state.json")); };
  EXPECT_EQ(state()["shared_albums"], (nlohmann::json{{family_key, "Family Share"}, {trip_key, "Trip"}}));
  EXPECT_FALSE(state()["albums"].contains(family_key));
  EXPECT_EQ(state()["albums"].size(), library.album_keys.size());

  app.rename_shared_album("Family Share", "Family 2027");
  const std::string move = (fs::path("_Shared Albums") / "Family Share").string() + " → " +
                           (fs::path("_Shared Albums") / "Family 2027").string() + "\n";
  auto r = backup({"--refresh-db", "--dry-run", "--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   📝 would rename/move: " + move), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("would move"), std::string::npos) << r.out;  // no name of the album's to the removed folder
  EXPECT_EQ(files_in(shared / "Family Share"), family);
  r = backup({"--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   📝 renamed/moved: " + move), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(shared / "Family Share"));
  EXPECT_EQ(files_in(shared / "Family 2027"), family);
  EXPECT_FALSE(fs::exists(out_ / "_Removed"));
  EXPECT_EQ(state()["shared_albums"][family_key], "Family 2027");

  // Renamed while the language changes: the folder moves with the shared-albums folder, then to its
  // new name.
  app.rename_shared_album("Trip", "Trip 2027");
  r = backup({"--refresh-db", "--lang", "ja"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const fs::path shared_ja = out_ / "_共有アルバム";
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_FALSE(fs::exists(shared_ja / "Trip"));
  EXPECT_EQ(files_in(shared_ja / "Trip 2027"), trip);
  EXPECT_EQ(files_in(shared_ja / "Family 2027"), family);

  // Left: the folder stays until a run with --prune moves it into the removed folder, whole.
  app.leave_shared_album("Family 2027");
  r = backup({"--refresh-db", "--lang", "ja"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(files_in(shared_ja / "Family 2027"), family);
  r = backup({"--lang", "ja", "--prune"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   🗑 アルバム消滅 → _削除済み\\" + (fs::path("_共有アルバム") / "Family 2027").string() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(shared_ja / "Family 2027"));
  EXPECT_EQ(files_in(out_ / "_削除済み" / "_共有アルバム" / "Family 2027"), family);
  EXPECT_EQ(files_in(shared_ja / "Trip 2027"), trip);
  EXPECT_FALSE(state()["shared_albums"].contains(family_key));
  EXPECT_EQ(backup({"--verify"}).status, 0);
}

// A photo and a shared album's copy of it, of the same bytes and name (without date prefixes; the
// copy's capture time is its own), in one album: each keeps a name of its own there, in a run
// without the prune as in one with it.
TEST_F(ICloudPhotos, APhotoAndItsSharedCopyInOneAlbumKeepANameEach) {
  start_phone(small_phone());
  auto app = photos_app();
  std::string photo;
  for (const std::string& item : app.library_items())
    if (photo.empty() && item.starts_with("DCIM/") && item.ends_with(".HEIC") && fs::exists(phone_ / item)) photo = item;
  ASSERT_FALSE(photo.empty());
  const std::string copy = app.add_to_shared_album("Friends", photo);
  const std::string album = app.create_album("", "Both");
  app.add_to_album(album, photo);
  app.add_to_album(album, copy);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--no-date-prefix"}, {"--no-date-prefix", "--prune"}, {"--no-date-prefix"}}) {
    SCOPED_TRACE(args.size() == 1 ? "without the prune" : "with the prune");
    const auto r = backup(args);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto files = files_in(out_ / "Both");
    EXPECT_EQ(files.size(), 2u);
    EXPECT_TRUE(files.contains(identity(cached(photo))));
    EXPECT_TRUE(files.contains(identity(cached(copy))));
    EXPECT_FALSE(fs::exists(out_ / "_Removed"));
  }
}

}  // namespace
}  // namespace ae::test
