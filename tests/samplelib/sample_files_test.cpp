// The DCIM tree beside the database, and the bytes of both from one seed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/samplelib/sqlite_query.h"
#include "tests/support/temp_dir.h"
#include "tools/samplelib/sample_phone.h"

namespace samplelib::test {
namespace {

namespace fs = std::filesystem;

// Every file under a folder, by its '/'-separated path relative to the folder.
std::map<std::string, std::string> tree_contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = ae::test::read_file(e.path());
  }
  return files;
}

Options small_options(std::uint64_t seed) {
  Options o;
  o.seed = seed;
  o.items = 70;
  o.albums = 30;
  o.folders = 12;
  o.files_per_folder = 25;
  o.min_size = 100;
  o.max_size = 3000;
  return o;
}

TEST(SampleBytes, SameSeedGivesTheSameBytesAnotherSeedOtherBytes) {
  ae::test::TempDir dir;
  write_sample_phone(dir / "a", small_options(7));
  write_sample_phone(dir / "b", small_options(7));
  write_sample_phone(dir / "c", small_options(8));
  const auto a = tree_contents(dir / "a"), b = tree_contents(dir / "b"), c = tree_contents(dir / "c");

  ASSERT_TRUE(a.contains("PhotoData/Photos.sqlite"));
  EXPECT_GT(a.size(), 50u);
  EXPECT_TRUE(a == b);  // every path and every byte; a failure would print megabytes otherwise
  EXPECT_NE(a.at("PhotoData/Photos.sqlite"), c.at("PhotoData/Photos.sqlite"));
  ASSERT_TRUE(c.contains("DCIM/100APPLE/IMG_0001.HEIC"));
  EXPECT_NE(a.at("DCIM/100APPLE/IMG_0001.HEIC"), c.at("DCIM/100APPLE/IMG_0001.HEIC"));
}

// Every item that is on the phone has its file (items in the trash included), Live Photos have their
// movie beside them, cloud-only items have nothing, and nothing else lies in DCIM.
TEST(SampleFiles, DcimAgreesWithTheDatabase) {
  ae::test::TempDir dir;
  const Options o = small_options(3);
  const Summary summary = write_sample_phone(dir / "phone", o);
  const auto files = tree_contents(dir / "phone" / "DCIM");

  ReadConnection db(dir / "phone" / "PhotoData" / "Photos.sqlite");
  std::set<std::string> expected, cloud_only, directories;
  long long pairs = 0;
  for (const Row& r : db.query("SELECT ZDIRECTORY, ZFILENAME, ZCLOUDLOCALSTATE, ZKINDSUBTYPE = 2 FROM ZASSET")) {
    const std::string dir_in_dcim = r[0]->substr(std::string("DCIM/").size());
    const std::string path = dir_in_dcim + "/" + *r[1];
    directories.insert(dir_in_dcim);
    if (*r[2] == "0") {
      cloud_only.insert(path);
      continue;
    }
    expected.insert(path);
    if (*r[3] == "1") {
      const std::string movie = path.substr(0, path.rfind('.')) + ".MOV";
      EXPECT_EQ(db.number("SELECT count(*) FROM ZASSET WHERE ZDIRECTORY || '/' || ZFILENAME = 'DCIM/" + movie + "'"), 0)
          << "a Live Photo's movie is no item of its own: " << movie;
      expected.insert(movie);
      ++pairs;
    }
  }
  std::set<std::string> found;
  std::uint64_t bytes = 0;
  for (const auto& [path, content] : files) {
    found.insert(path);
    bytes += content.size();
    EXPECT_GE(content.size(), o.min_size) << path;
    EXPECT_LE(content.size(), o.max_size) << path;
  }
  EXPECT_EQ(found, expected);
  for (const std::string& path : cloud_only) EXPECT_FALSE(files.contains(path)) << path;

  EXPECT_EQ(directories, (std::set<std::string>{"100APPLE", "101APPLE", "102APPLE"}));
  EXPECT_EQ(static_cast<long long>(cloud_only.size()), summary.cloud_only_items);
  EXPECT_GT(summary.cloud_only_items, 0);
  EXPECT_EQ(pairs, summary.live_photo_pairs);
  EXPECT_GT(pairs, 0);
  EXPECT_EQ(static_cast<long long>(files.size()), summary.files_written);
  EXPECT_EQ(bytes, summary.bytes_written);
}

// An edit's render is what the phone's Photos app writes: a HEIF photo's as HEIF, any other
// photo's (a JPEG, a PNG screenshot, a GIF) as JPEG, a video's as QuickTime movie; nothing else
// under PhotoData/Mutations is named like a render.
TEST(SampleFiles, EditsHaveTheRendersAPhoneWrites) {
  ae::test::TempDir dir;
  Options o = small_options(3);
  o.items = 140;  // enough edits for every kind of file
  write_sample_phone(dir / "phone", o);
  ReadConnection db(dir / "phone" / "PhotoData" / "Photos.sqlite");
  std::set<std::string> kinds;
  for (const Row& r : db.query("SELECT ZDIRECTORY, ZFILENAME FROM ZASSET WHERE ZADJUSTMENTSSTATE > 0 AND ZCLOUDLOCALSTATE = 1")) {
    std::string ext = r[1]->substr(r[1]->rfind('.') + 1);
    kinds.insert(ext);
    const std::string render = ext == "MOV" || ext == "MP4" ? "mov" : ext == "HEIC" ? "heic" : "jpg";
    const fs::path folder = dir / "phone" / "PhotoData" / "Mutations" / *r[0] / r[1]->substr(0, r[1]->rfind('.')) / "Adjustments";
    EXPECT_TRUE(fs::is_regular_file(folder / ("FullSizeRender." + render))) << folder << " " << render;
  }
  EXPECT_TRUE(kinds.contains("PNG") || kinds.contains("GIF")) << "no edit of a PNG or a GIF to look at";
  for (const auto& e : fs::recursive_directory_iterator(dir / "phone" / "PhotoData" / "Mutations")) {
    const fs::path ext = e.path().extension();
    if (e.path().stem() == "FullSizeRender") {
      EXPECT_TRUE(ext == ".jpg" || ext == ".heic" || ext == ".mov") << e.path();
    }
  }
}

TEST(SampleFiles, DatabaseOnlyWritesNoDcim) {
  ae::test::TempDir dir;
  Options o = small_options(3);
  o.write_files = false;
  const Summary summary = write_sample_phone(dir / "phone", o);
  EXPECT_TRUE(fs::exists(dir / "phone" / "PhotoData" / "Photos.sqlite"));
  EXPECT_FALSE(fs::exists(dir / "phone" / "DCIM"));
  EXPECT_EQ(summary.files_written, 0);
}

// An iCloud-style phone: a share of the items in PhotoData/CPLAssets/group<N> under their UUIDs,
// with their original names recorded and their Live Photo movies beside them in both forms, and
// shared albums whose copies lie in PhotoData/PhotoCloudSharingData. Every file the database names
// on the phone is there.
TEST(SampleFiles, ICloudPhotosAndSharedAlbums) {
  ae::test::TempDir dir;
  Options o = small_options(3);
  o.icloud_fraction = 0.4;
  o.shared_albums = 2;
  const Summary s = write_sample_phone(dir / "p", o);
  EXPECT_EQ(s.icloud_items, 28);
  EXPECT_EQ(s.shared_albums, 2);
  EXPECT_EQ(s.shared_album_items, 6);
  ReadConnection db(dir / "p" / "PhotoData" / "Photos.sqlite");
  std::size_t in_cpl = 0;
  for (const Row& r : db.query("SELECT a.ZDIRECTORY, a.ZFILENAME, x.ZORIGINALFILENAME, a.ZUUID, a.ZCLOUDLOCALSTATE "
                               "FROM ZASSET a JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET = a.Z_PK")) {
    const std::string path = *r[0] + "/" + *r[1];
    EXPECT_TRUE(*r[4] != "1" || fs::exists(dir / "p" / path)) << path;
    EXPECT_TRUE(r[2]->starts_with("IMG_")) << *r[2];
    if (!r[0]->starts_with("PhotoData/CPLAssets/group")) continue;
    ++in_cpl;
    EXPECT_TRUE(r[1]->starts_with(*r[3] + ".")) << path;
  }
  EXPECT_EQ(in_cpl, 28u);
  std::set<std::string> movie_forms;
  for (const auto& e : fs::recursive_directory_iterator(dir / "p" / "PhotoData" / "CPLAssets")) {
    const std::string name = e.path().filename().string();
    if (name.ends_with("_3.mov")) movie_forms.insert("_3.mov");
    if (name.ends_with(".MOV")) movie_forms.insert(".MOV");
  }
  EXPECT_EQ(movie_forms, (std::set<std::string>{"_3.mov", ".MOV"}));
  EXPECT_EQ(db.number("SELECT count(*) FROM Z_28ASSETS j JOIN ZGENERICALBUM g ON g.Z_PK = j.Z_28ALBUMS JOIN ZASSET a "
                      "ON a.Z_PK = j.Z_3ASSETS WHERE g.ZKIND = 1505 AND a.ZDIRECTORY LIKE "
                      "'PhotoData/PhotoCloudSharingData/%/100CLOUD'"),
            6);
}

}  // namespace
}  // namespace samplelib::test
