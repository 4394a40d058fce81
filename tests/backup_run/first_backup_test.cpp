// A first backup of a phone and a second one over the complete cache, from the command line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

class FirstBackup : public BackupRunTest {};

// The change time of every file below `folder`: any write to a file or its times moves it.
std::map<fs::path, std::pair<time_t, long>> change_times(const fs::path& folder) {
  std::map<fs::path, std::pair<time_t, long>> times;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    if (e.is_regular_file() && ::lstat(e.path().c_str(), &st) == 0) times[e.path()] = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  }
  return times;
}

TEST_F(FirstBackup, PlacesEveryAlbumAndASecondRunChangesNothing) {
  start_phone(small_phone());
  // One photo cannot be read in the first run: it is reported, then fetched by the second run.
  const std::vector<std::string> trip = on_phone(album("Trip"));
  ASSERT_FALSE(trip.empty());
  devsim().fail(SimFileOp::open, trip.front(), 7);

  auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const std::string cache_line = "[3/4] Downloading photo files → " + cache_.string() + "\n";
  const std::string release = "   📱 Finished talking to the iPhone. The rest runs on the PC, so you can unplug the cable\n";
  const std::string organize = "[4/4] Organizing into album folders → " + out_.string() + "\n";
  EXPECT_NE(r.out.find(cache_line), std::string::npos) << r.out;
  EXPECT_LT(r.out.find(cache_line), r.out.find(release));
  EXPECT_LT(r.out.find(release), r.out.find(organize));
  EXPECT_NE(r.out.find("\n✅ Done  → " + out_.string() + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   ※ "), std::string::npos) << r.out;  // the unreadable photo is missing
  EXPECT_NE(r.out.find(" of them failed to download"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(out_ / "_failed_downloads.txt"));
  EXPECT_TRUE(fs::exists(out_ / "_album_state.json"));

  // Every member on the phone is in its album folder, as the very file of the cache.
  const AlbumIndex library = read_library();
  for (const auto& [path, members] : library.albums) {
    const auto files = files_in(out_ / path);
    for (const std::string_view member : members) {
      const std::string m(member);
      if (m != trip.front() && fs::exists(phone_ / m)) {
        EXPECT_TRUE(files.contains(identity(cached(m)))) << path << " lacks " << m;
      }
    }
  }
  // A photo in several albums is one file.
  const auto& paris = album("パリ 🗼");
  const auto& rome = album("ローマ");
  for (const auto& m : on_phone(rome)) {
    if (std::ranges::find(paris.members, m) != paris.members.end()) {
      EXPECT_GE(fs::hard_link_count(cached(m)), 3u);
    }
  }

  // The second run over the complete cache: only the one photo is fetched, the report goes away.
  devsim().clear_faults();
  const auto before = snapshot(out_);
  const std::uint64_t opened = devsim().counter("afc.FileRefOpen");
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(devsim().counter("afc.FileRefOpen") - opened, 1u);
  EXPECT_FALSE(fs::exists(out_ / "_failed_downloads.txt"));
  // Only the photos that are in iCloud alone are missing now.
  EXPECT_EQ(r.out.find(" failed to download"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" files were not found on the device (probably iCloud-optimized).\n"), std::string::npos) << r.out;
  EXPECT_TRUE(files_in(out_ / "Trip").contains(identity(cached(trip.front()))));

  // A third run, a fast rescan, changes nothing at all and asks the phone about no cached file:
  // a look-up of any DCIM file would now fail the listing, and with it the run.
  const auto complete = snapshot(out_);
  const auto changed_before = change_times(cache_ / "DCIM");
  EXPECT_NE(complete, before);
  for (const auto& e : fs::recursive_directory_iterator(phone_ / "DCIM"))
    if (e.is_regular_file()) devsim().fail(SimFileOp::stat, fs::relative(e.path(), phone_).generic_string(), 10);
  r = backup({"--fast-rescan"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(snapshot(out_), complete) << tree_difference(complete, snapshot(out_));
  // Nor does it set the times of a cached file again: that would move its change time.
  EXPECT_EQ(change_times(cache_ / "DCIM"), changed_before);
}

}  // namespace
}  // namespace ae::test
