// A power cut at a sample of the file-system changes of a backup, on a file system that drops
// whatever was not flushed when the power goes (tools/powercut_fs): a first backup, and a rerun
// that follows renamed, exchanged and moved albums, switches the language and prunes. The run
// after each cut ends with the uninterrupted run's tree, every cached photo holding the phone's
// bytes, nothing lost and nothing left over.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/backup_run/cut_fixture.h"
#include "tests/backup_run/powercut_mount.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Cut points per backup: each costs two backups through the file system and a remount.
constexpr std::size_t MOST_CUTS = 10;

class PowerCut : public CutRunTest {
 protected:
  // Skips the test when the file system cannot be mounted here.
  void SetUp() override {
    fs::create_directories(disk_);
    fs::create_directories(mount_);
    PowercutMount probe(disk_, mount_);
    if (!probe.mounted()) GTEST_SKIP() << "the power-cut tests need a FUSE mount: " << probe.error();
  }

  // Every photo in the cache under `out` holds the phone's bytes.
  void expect_phone_bytes(const fs::path& out) const {
    const fs::path cache = out / "_cache_DCIM";
    for (const auto& e : fs::recursive_directory_iterator(cache)) {
      if (!e.is_regular_file() || e.path().parent_path() == cache) continue;  // the records beside DCIM
      const fs::path rel = fs::relative(e.path(), cache);
      ASSERT_TRUE(fs::exists(phone_ / rel)) << rel;
      // Not ASSERT_EQ: a large photo's bytes would be printed.
      ASSERT_TRUE(read_file(e.path()) == read_file(phone_ / rel)) << rel << " does not hold the phone's bytes";
    }
  }

  void every_cut_ends_like_one_uninterrupted_run(const std::vector<std::string>& extra) {
    const fs::path reference = dir_ / "reference";
    copy_start(reference);
    auto r = backup_ended(reference, std::nullopt, extra);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const Tree expected = snapshot(reference);
    const std::size_t n = count_changes(dir_ / "count", extra);
    ASSERT_GT(n, 20u);
    const auto cuts = cut_points(n, MOST_CUTS);
    std::cout << "[ cuts     ] " << cuts.size() << " of " << n << " changes\n";
    const fs::path out = mount_ / "out";
    for (const std::size_t k : cuts) {
      SCOPED_TRACE("power cut after change " + std::to_string(k) + " of " + std::to_string(n));
      copy_start(disk_ / "out");
      {
        PowercutMount drive(disk_, mount_);
        ASSERT_TRUE(drive.mounted()) << drive.error();
        r = backup_ended(out, k, extra);
        ASSERT_EQ(r.status, -1) << "not ended by the hook\n" << r.out << r.err;
        drive.cut();
      }
      PowercutMount drive(disk_, mount_);
      ASSERT_TRUE(drive.mounted()) << drive.error();
      r = backup_ended(out, std::nullopt, extra);
      ASSERT_EQ(r.status, 0) << r.err << r.out;
      const Tree actual = snapshot(out);
      ASSERT_TRUE(actual == expected) << tree_difference(expected, actual) << r.out;
      ASSERT_NO_FATAL_FAILURE(expect_phone_bytes(out));
    }
  }

  // A run that reported success, then the power goes at once: every name that it made, moved or
  // removed is on the disk, so the folder holds the uninterrupted run's tree with nothing left for
  // the next run to redo. The capture times that placement stamps on the cached files are not
  // flushed (every run stamps them again) and are left out of the comparison.
  void a_finished_run_survives_a_power_cut(const std::vector<std::string>& extra) {
    const fs::path reference = dir_ / "reference";
    copy_start(reference);
    auto r = backup_ended(reference, std::nullopt, extra);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    copy_start(disk_ / "out");
    {
      PowercutMount drive(disk_, mount_);
      ASSERT_TRUE(drive.mounted()) << drive.error();
      r = backup_ended(mount_ / "out", std::nullopt, extra);
      ASSERT_EQ(r.status, 0) << r.err << r.out;
      drive.cut();
    }
    const auto without_times = [](Tree tree) {
      for (auto& [path, facts] : tree) facts.mtime_ns = 0;
      return tree;
    };
    const Tree expected = without_times(snapshot(reference)), actual = without_times(snapshot(disk_ / "out"));
    EXPECT_TRUE(actual == expected) << tree_difference(expected, actual);
    ASSERT_NO_FATAL_FAILURE(expect_phone_bytes(disk_ / "out"));
  }

  fs::path disk_ = dir_ / "disk", mount_ = dir_ / "mnt";
};

TEST_F(PowerCut, FirstBackup) {
  start_phone(small_phone());
  every_cut_ends_like_one_uninterrupted_run({});
}

TEST_F(PowerCut, RerunWithRenamesSwapsALanguageSwitchAndPrune) {
  ASSERT_NO_FATAL_FAILURE(prepare_rerun_with_changes());
  every_cut_ends_like_one_uninterrupted_run({"--prune"});
  EXPECT_EQ(read_file(disk_ / "out" / "_Removed" / "Family" / "Kinder" / "my notes.txt"), "mine");
}

TEST_F(PowerCut, EveryNameOfAFirstBackupThatReportedSuccessIsOnTheDisk) {
  start_phone(small_phone());
  a_finished_run_survives_a_power_cut({});
}

TEST_F(PowerCut, EveryNameOfARerunThatReportedSuccessIsOnTheDisk) {
  ASSERT_NO_FATAL_FAILURE(prepare_rerun_with_changes());
  a_finished_run_survives_a_power_cut({"--prune"});
}

// A photo hidden since the last backup leaves the album folders, its name kept in the hidden folder.
TEST_F(PowerCut, EveryNameThatARerunTookAwayIsGoneFromTheDisk) {
  start_phone(small_phone());
  ASSERT_EQ(backup({}, start_).status, 0);
  const std::vector<std::string> members = on_phone(album("Trip"));
  ASSERT_FALSE(members.empty());
  photos_app().set_hidden(members.front(), true);
  a_finished_run_survives_a_power_cut({"--refresh-db"});
}

// The database copy and its stamp in the application data directory reach the disk with the backup:
// after a power cut right after a run that reported success, the next run reuses the copy instead
// of fetching the database again.
TEST_F(PowerCut, TheDatabaseCopyOfABackupThatReportedSuccessIsOnTheDisk) {
  start_phone(small_phone());
  const fs::path app_disk = dir_ / "app_disk", program = program_.app() / fs::path(ALBUM_EXPORT_PATH).filename();
  fs::create_directories(app_disk);
  fs::copy_file(program, app_disk / program.filename());
  {
    PowercutMount app(app_disk, program_.app());
    ASSERT_TRUE(app.mounted()) << app.error();
    const auto r = backup();
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    app.cut();
  }
  const fs::path copy = app_disk / "_photos_db" / devsim().udid(0) / "Photos.sqlite";
  EXPECT_EQ(read_file(copy), read_file(phone_ / "PhotoData" / "Photos.sqlite"));
  const fs::path stamp = copy.string() + ".stamp";
  ASSERT_TRUE(fs::exists(stamp));
  EXPECT_EQ(read_file(stamp).substr(0, read_file(stamp).find(' ')), std::to_string(fs::file_size(copy)));
  // The file system keeps no permission bits across a cut: the program is put back as it was.
  fs::copy_file(program, app_disk / program.filename(), fs::copy_options::overwrite_existing);
  PowercutMount app(app_disk, program_.app());
  ASSERT_TRUE(app.mounted()) << app.error();
  const auto r = backup();
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   Photos database: reusing the previous copy"), std::string::npos) << r.out;
}

// Some network shares and FAT drives answer a folder flush with an error: the backup goes on with
// what they allow, with one warning line for the whole run.
TEST_F(PowerCut, ADriveThatCannotFlushFoldersCostsOneWarningLine) {
  start_phone(small_phone());
  PowercutMount drive(disk_, mount_, {"--no-folder-flush"});
  ASSERT_TRUE(drive.mounted()) << drive.error();
  const auto r = backup({}, mount_ / "out");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const std::string warning = "⚠ This destination cannot flush folders to the disk";
  const auto first = r.out.find(warning);
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(warning, first + 1), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Invalid argument). Going on, but names given just before a power cut may be lost"),
            std::string::npos)
      << r.out;
  ASSERT_NO_FATAL_FAILURE(expect_phone_bytes(mount_ / "out"));
}

// A drive that fills up while the system writes out a photo it held: the run ends with the
// full-disk message naming the partial file, no photo stands under its final name unflushed, and
// once there is room the next run ends complete.
TEST_F(PowerCut, ADriveThatFillsUpWhileFlushingEndsLikeAFullOne) {
  start_phone(small_phone());
  {
    PowercutMount drive(disk_, mount_, {"--full-at-flush", ".part"});
    ASSERT_TRUE(drive.mounted()) << drive.error();
    const auto r = backup({}, mount_ / "out");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Not enough free space on the destination: " + (mount_ / "out" / "_cache_DCIM").string()),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(".part\n   Free up space and run again (it resumes)."), std::string::npos) << r.err;
    for (const auto& e : fs::recursive_directory_iterator(mount_ / "out" / "_cache_DCIM" / "DCIM"))
      EXPECT_FALSE(e.is_regular_file() && e.path().extension() != ".part") << "under a final name: " << e.path();
  }
  PowercutMount drive(disk_, mount_);
  ASSERT_TRUE(drive.mounted()) << drive.error();
  const auto r = backup({}, mount_ / "out");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  ASSERT_NO_FATAL_FAILURE(expect_phone_bytes(mount_ / "out"));
}

// A power cut inside a large photo's transfer, on a drive whose system had written back the names
// and most pages it held in any order, leaving a hole before data that reached the disk: the next
// run resumes from what the stream had flushed, and the photo holds the phone's bytes.
TEST_F(PowerCut, ALargePhotoCutInItsTransferResumesIntoThePhonesBytes) {
  start_phone(small_phone());
  const std::string big = on_phone(album("Trip")).front();
  constexpr std::uint64_t MIB = 1048576, SIZE = 80 * MIB;
  write_file(phone_ / big, pattern_bytes(SIZE, 11));
  const fs::path out = mount_ / "out";
  {
    PowercutMount drive(disk_, mount_, {"--write-back-with-holes"});
    ASSERT_TRUE(drive.mounted()) << drive.error();
    devsim().throttle(40 * MIB);
    auto p = start_backup({}, out);
    // Past the first stretch that the stream flushes, and some way into the next.
    const fs::path part = out / "_cache_DCIM" / (big + ".part");
    ASSERT_TRUE(wait_until([&] {
      std::error_code ec;
      return fs::file_size(part, ec) > 70 * MIB && !ec;
    }, 60s)) << p->out_so_far();
    p->kill();
    drive.cut();
  }
  devsim().throttle(0);
  PowercutMount drive(disk_, mount_);
  ASSERT_TRUE(drive.mounted()) << drive.error();
  const auto r = backup({}, out);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  ASSERT_NO_FATAL_FAILURE(expect_phone_bytes(out));
  EXPECT_TRUE(files_in(out / "Trip").contains(identity(out / "_cache_DCIM" / big)));
}

}  // namespace
}  // namespace ae::test
