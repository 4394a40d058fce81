// A backup after one that did not end (killed, or the power went): the photos that the last run
// put in place, named by the journal it left, are read back before they are trusted. One that
// kept its size but not its bytes, as after a power cut on a drive that lost what it held in
// memory, is fetched again; the run says so in one line. After a backup that ended nothing is
// read.
#include <gtest/gtest.h>

#include <string>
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
};

TEST_F(UnfinishedBackup, APhotoThatKeptItsSizeButNotItsBytesIsFetchedAgain) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  const auto photos = on_phone(album("Trip"));
  ASSERT_GE(photos.size(), 2u);
  const std::string damaged = photos[0], whole = photos[1];
  const std::string bytes = read_file(phone_ / damaged);
  // The last backup fetched these two and stopped before it placed them.
  leave_journal({damaged, whole});
  for (const std::string& asset : {damaged, whole}) {
    const auto id = identity(cached(asset));
    for (const auto& e : fs::recursive_directory_iterator(out_))
      if (e.is_regular_file() && e.path() != cached(asset) && identity(e.path()) == id) fs::remove(e.path());
  }
  // The power cut's damage: the name and the size survived, the bytes did not.
  fs::resize_file(cached(damaged), 0);
  fs::resize_file(cached(damaged), bytes.size());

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

}  // namespace
}  // namespace ae::test
