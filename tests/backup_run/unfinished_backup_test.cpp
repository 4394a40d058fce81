// A backup after one that did not end (killed, or the power went): the photos that the last run
// put in place, named by the journal it left, are read back before they are trusted. One that
// kept its size but not its bytes, as after a power cut on a drive that lost what it held in
// memory, is fetched again; the run says so in one line. After a backup that ended nothing is
// read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/download/content_hash.h"
#include "engine/download/integrity_record.h"
#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

class UnfinishedBackup : public BackupRunTest {
 protected:
  // The journal that a backup which put these cached files in place and then stopped leaves.
  void leave_journal(const std::vector<std::string>& assets) const {
    std::string journal;
    for (const std::string& asset : assets) journal += entry_line(asset, hash_file(cached(asset)));
    write_file(journal_path(cache_), journal);
  }


  // After a first backup of the small phone: the state that a backup which fetched two photos of
  // "Trip", stopped before it placed them, and lost the bytes of the first in a power cut leaves.
  // Returns {damaged, whole}.
  std::pair<std::string, std::string> cut_after_fetching_two() {
    start_phone(small_phone());
    EXPECT_EQ(backup().status, 0);
    const auto photos = on_phone(album("Trip"));
    EXPECT_GE(photos.size(), 2u);
    if (photos.size() < 2) return {};
    const std::string damaged = photos[0], whole = photos[1];
    leave_journal({damaged, whole});
    for (const std::string& asset : {damaged, whole}) {
      const auto id = identity(cached(asset));
      for (const auto& e : fs::recursive_directory_iterator(out_))
        if (e.is_regular_file() && e.path() != cached(asset) && identity(e.path()) == id) fs::remove(e.path());
    }
    // The power cut's damage: the name and the size survived, the bytes did not.
    const auto size = fs::file_size(cached(damaged));
    fs::resize_file(cached(damaged), 0);
    fs::resize_file(cached(damaged), size);
    return {damaged, whole};
  }
};

TEST_F(UnfinishedBackup, APhotoThatKeptItsSizeButNotItsBytesIsFetchedAgain) {
  const auto [damaged, whole] = cut_after_fetching_two();
  ASSERT_FALSE(damaged.empty());
  const std::string bytes = read_file(phone_ / damaged);

  auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("\n   ⚠ The previous backup did not end: 1 of the 2 files it fetched last are damaged and are "
                       "fetched again\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 new downloads"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(cached(damaged)), bytes);
  // Every name of the photo shows the bytes fetched again.
  EXPECT_TRUE(files_in(out_ / "Trip").contains(identity(cached(damaged))));
  for (const auto& e : fs::recursive_directory_iterator(out_)) {
    if (e.is_regular_file() && e.path().filename().string().ends_with(fs::path(damaged).filename().string())) {
      EXPECT_EQ(read_file(e.path()), bytes) << e.path();
    }
  }
  EXPECT_FALSE(fs::exists(journal_path(cache_)));
  EXPECT_EQ(program_.run({"--out", out_.string(), "--verify", "--lang", "en"}).status, 0);

  // A backup that ended leaves no journal: the next one reads nothing back.
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("did not end"), std::string::npos) << r.out;

  leave_journal({whole});
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("\n   The previous backup did not end: re-read the 1 files it fetched last (all whole)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("0 new downloads"), std::string::npos) << r.out;
}

// A backup that does not download folds the journal into the record all the same: it checks the
// files first, places none that lost its bytes, and leaves it for the next backup that downloads.
TEST_F(UnfinishedBackup, ABackupThatSkipsTheDownloadChecksTheFilesAndLeavesTheDamagedOneOut) {
  const auto [damaged, whole] = cut_after_fetching_two();
  ASSERT_FALSE(damaged.empty());
  const std::string bytes = read_file(phone_ / damaged);

  auto r = backup({"--skip-pull"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("\n   ⚠ The previous backup did not end: 1 of the 2 files it fetched last are damaged and left "
                       "out; the next backup that downloads fetches them again\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(journal_path(cache_)));
  EXPECT_FALSE(fs::exists(cached(damaged)));
  EXPECT_TRUE(files_in(out_ / "Trip").contains(identity(cached(whole))));
  for (const auto& e : fs::recursive_directory_iterator(out_)) {
    if (!e.is_regular_file()) continue;
    EXPECT_NE(read_file(e.path()), std::string(bytes.size(), '\0')) << e.path();
  }

  r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("did not end"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 new downloads"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(cached(damaged)), bytes);
  EXPECT_TRUE(files_in(out_ / "Trip").contains(identity(cached(damaged))));
  EXPECT_EQ(program_.run({"--out", out_.string(), "--verify", "--lang", "en"}).status, 0);
}

}  // namespace
}  // namespace ae::test
