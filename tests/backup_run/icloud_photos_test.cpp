// A phone with iCloud Photos: photos that came back from iCloud are kept in
// PhotoData/CPLAssets/group<N> under their UUIDs, not in DCIM. They are fetched, placed, checked
// and trusted by a fast rescan as DCIM's are.
#include <gtest/gtest.h>

#include <algorithm>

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

  // Listed: DCIM and the folders that the library names (the refused item's own is no longer).
  std::set<std::string> on_phone = phone_files("DCIM");
  on_phone.merge(phone_files("PhotoData/CPLAssets"));
  std::erase_if(on_phone, [&](const std::string& f) { return f.starts_with(fs::path(moved.back()).parent_path().string() + "/"); });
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
    for (const std::string& m : members) {
      if (!fs::exists(phone_ / m)) continue;
      EXPECT_TRUE(files.contains(identity(cached(m)))) << path << " lacks " << m;
      outside += m.starts_with("PhotoData/CPLAssets/group");
    }
  }
  EXPECT_GT(outside, 0u);
  // The cloud-only report names only what is not on the phone.
  const std::string report = read_file(out_ / "_cloud_only_photos.txt");
  for (const std::string& m : moved) EXPECT_EQ(report.find(m), std::string::npos) << m;
  EXPECT_TRUE(fs::exists(cached(moved.front())));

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

}  // namespace
}  // namespace ae::test
