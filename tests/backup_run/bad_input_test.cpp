// Backups from a phone or a backup folder that went wrong: hostile names in the database, a
// damaged state file, a cache that is gone. No file outside the output folder is touched, no
// folder is lost, and a failed run ends with its message and status 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/backup_run/backup_fixture.h"
#include "tools/samplelib/sqlite_handle.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

class BadInput : public BackupRunTest {};

TEST_F(BadInput, NamesOutsideDcimNeverLeadOutOfTheOutputFolder) {
  start_phone(small_phone());
  // Files beside the phone's folder that a name could reach.
  write_file(dir_ / "outside" / "IMG_9001.JPG", "secret");
  {
    samplelib::Database db(phone_ / "PhotoData" / "Photos.sqlite");
    // Members of albums get names that climb out or are absolute.
    const auto member = [](int n) {
      return "(SELECT Z_3ASSETS FROM Z_28ASSETS ORDER BY Z_3ASSETS LIMIT 1 OFFSET " + std::to_string(n) + ")";
    };
    db.exec("UPDATE ZASSET SET ZDIRECTORY = '../../outside', ZFILENAME = 'IMG_9001.JPG' WHERE Z_PK = " + member(0));
    db.exec("UPDATE ZASSET SET ZDIRECTORY = '" + (dir_ / "outside").string() +
            "', ZFILENAME = 'IMG_9001.JPG' WHERE Z_PK = " + member(2));
    db.exec("UPDATE ZASSET SET ZDIRECTORY = 'DCIM/../../../outside', ZFILENAME = 'IMG_9001.JPG' WHERE Z_PK = " +
            member(4));
  }
  // An album folder that the user replaced by a link to a folder elsewhere.
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(out_);
  fs::create_directory_symlink(dir_ / "elsewhere", out_ / "Trip");
  // A link on the phone that leads out of its media root: the phone tells of it as a link, which
  // is no photo of its own; the run neither follows nor fetches it.
  fs::create_symlink(dir_ / "outside" / "IMG_9001.JPG", phone_ / "DCIM" / "100APPLE" / "IMG_9002.JPG");

  const auto outside_before = snapshot(dir_ / "outside");
  const auto r = backup({"--prune"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(cache_ / "DCIM" / "100APPLE" / "IMG_9002.JPG")));
  EXPECT_NE(r.out.find("symlink/junction: " + (out_ / "Trip").string() + "\n"),
            std::string::npos)
      << r.out;

  EXPECT_EQ(snapshot(dir_ / "outside"), outside_before);
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
  std::set<std::string> top;
  for (const auto& e : fs::directory_iterator(dir_.path())) top.insert(e.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"app", "elsewhere", "outside", "out", "phone"}));
  for (const auto& e : fs::recursive_directory_iterator(out_)) {
    EXPECT_TRUE(!e.is_symlink() || e.path() == out_ / "Trip") << e.path();
    if (e.is_regular_file()) {
      EXPECT_NE(read_file(e.path()), "secret") << e.path();
    }
  }
}

TEST_F(BadInput, ADamagedStateFileLosesNoFolder) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  // The photos in every folder (the files at the top are reports and the state, and those beside
  // the cache's DCIM folder the engine's own records, all written anew).
  std::set<std::pair<dev_t, ino_t>> before;
  for (const auto& e : fs::directory_iterator(out_))
    if (e.is_directory()) before.merge(files_below(e.path() == cache_ ? cache_ / "DCIM" : e.path()));
  std::string trip = "Trip";
  for (const std::string damage : {"{\"albums\": [1, 2", "\xEF\xBB\xBF{}", "[]", "{\"albums\": {\"x\": \"../..\"}}"}) {
    SCOPED_TRACE(damage);
    write_file(out_ / "_album_state.json", damage);
    const std::string renamed = "Trip " + std::to_string(damage.size());
    photos_app().rename_album(trip, renamed);
    trip = renamed;
    const auto r = backup({"--refresh-db", "--prune"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto after = files_below(out_);
    for (const auto& id : before) EXPECT_TRUE(after.contains(id));
  }
}

TEST_F(BadInput, AMissingCacheStopsBeforeAnythingMoves) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  fs::rename(cache_, dir_ / "moved_cache");
  const auto tree = snapshot(out_);
  auto r = backup({"--skip-pull", "--prune"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("❌ The photo cache is not a folder that exists: " + cache_.string() + "\n")) << r.err;
  EXPECT_EQ(snapshot(out_), tree) << tree_difference(tree, snapshot(out_));

  r = backup({"--skip-pull", "--prune", "--lang", "ja"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("❌ 写真の実体置き場（キャッシュ）がフォルダとして見つかりません: ")) << r.err;

  // The next run with the phone fetches the photos again and ends well.
  r = backup();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(cache_ / "DCIM"));
}

// A phone that reports a UDID of neither of the two forms never has it made into a path.
TEST_F(BadInput, AUdidOfAnUnknownFormBecomesNoFolder) {
  samplelib::write_sample_phone(phone_, small_phone());
  start_devsim({trusted_phone(phone_, "phone-one", "Odd iPhone")});
  const auto r = backup();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("❌ The iPhone reported a UDID of an unknown form: phone-one\n   Nothing was changed."), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(program_.app() / "_photos_db"));
  EXPECT_FALSE(fs::exists(out_ / "_album_state.json"));
}

}  // namespace
}  // namespace ae::test
