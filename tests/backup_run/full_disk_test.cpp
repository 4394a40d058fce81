// A drive that fills up during a backup, on a small tmpfs holding the output folder and its cache:
// during a download, a placement, the state save and a move into the removed folder. Each run ends
// with the out-of-space message, leaves no partial file under a final name and the previous state
// file as it was; once space is freed, the next run ends with the tree of an uninterrupted run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

constexpr std::uint64_t PAGE = 4096;  // tmpfs hands out whole pages

enum class Resource { bytes, inodes };

class FullDisk;

struct FullDiskCase {
  const char* name;
  std::string lang;
  // What changed between the previous backup and this one (the same for the uninterrupted one).
  std::function<void(FullDisk&, const fs::path& out)> change;
  // Options of the two backups beside --prune and the language.
  std::vector<std::string> first_options, second_options;
  Resource full;
  // How much of the resource is left free for the second backup.
  std::function<std::uint64_t(FullDisk&)> left;
  // The name that the message names, relative to the output folder; empty: any name below it.
  std::string named;
  // Checks of what the cut-off run left, beyond those that every case makes.
  std::function<void(FullDisk&, const fs::path& out)> left_behind = [](FullDisk&, const fs::path&) {};
};

class FullDisk : public BackupRunTest, public ::testing::WithParamInterface<FullDiskCase> {
 public:
  void SetUp() override {
    fs::create_directories(disk_);
    // Room for a few small backups; few inodes, so that a ballast of empty files runs them out.
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=32m,nr_inodes=4000") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the test needs root";
    mounted_ = true;
  }
  void TearDown() override {
    BackupRunTest::TearDown();
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  const fs::path& phone_dir() const { return phone_; }
  std::string big_file() const { return "DCIM/100APPLE/IMG_9001.MOV"; }
  std::uint64_t big_size() const { return 3 * 1024 * 1024; }
  fs::path state_file(const fs::path& out) const { return out / "_album_state.json"; }

  // A user's own file in an album folder, which the prune moves into the removed folder.
  void drop_user_files(const fs::path& out) {
    write_file(out / "Trip" / "my notes.txt", "notes\n");
    write_file(out / "旅行" / "ヨーロッパ" / "ローマ" / "my list.txt", "list\n");
  }

  // Fills the disk until only `left` bytes (whole pages) or inodes are free.
  void fill(Resource resource, std::uint64_t left) {
    fs::create_directories(ballast_);
    struct statvfs s {};
    ASSERT_EQ(::statvfs(disk_.c_str(), &s), 0);
    if (resource == Resource::bytes) {
      const std::uint64_t free_bytes = std::uint64_t(s.f_bavail) * s.f_frsize;
      ASSERT_GE(free_bytes, left);
      const int fd = ::open((ballast_ / "bytes").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      const int err = ::posix_fallocate(fd, 0, off_t(free_bytes - left));
      ::close(fd);
      ASSERT_EQ(err, 0) << std::strerror(err);
    } else {
      ASSERT_GE(s.f_favail, left);
      for (std::uint64_t i = 0; i < s.f_favail - left; ++i) write_file(ballast_ / std::to_string(i), "");
    }
    ASSERT_EQ(::statvfs(disk_.c_str(), &s), 0);
    EXPECT_EQ(resource == Resource::bytes ? std::uint64_t(s.f_bavail) * s.f_frsize : std::uint64_t(s.f_favail), left);
  }
  void free_space() { fs::remove_all(ballast_); }

  // Every file under a final name is whole: a cached photo has the phone's bytes, any other name
  // is one of a cached photo or one of the user's own files; no scratch name of a copy is left.
  void expect_nothing_partial(const fs::path& out) {
    const fs::path cache = out / "_cache_DCIM";
    std::set<std::pair<dev_t, ino_t>> cached;
    for (const auto& e : fs::recursive_directory_iterator(cache)) {
      const std::string name = e.path().filename().string();
      const fs::path tree = *fs::relative(e.path(), cache).begin();
      if (!e.is_regular_file() || name.ends_with(".part") || name.ends_with(".size")) continue;
      if (tree != "DCIM" && tree != "PhotoData") continue;  // the cache's own records
      EXPECT_EQ(read_file(e.path()), read_file(phone_ / fs::relative(e.path(), cache))) << e.path();
      cached.insert(identity(e.path()));
    }
    for (const auto& e : fs::recursive_directory_iterator(out)) {
      const fs::path rel = fs::relative(e.path(), out);
      if (!e.is_regular_file() || *rel.begin() == "_cache_DCIM" || rel.parent_path().empty()) continue;
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.ends_with(".copying") || name.ends_with(".tmp")) << rel;
      if (name.starts_with("my ")) continue;
      EXPECT_TRUE(cached.contains(identity(e.path()))) << rel << " is no cached photo";
    }
    EXPECT_FALSE(fs::exists(state_file(out).string() + ".tmp"));
  }

  static std::string message(const std::string& lang, const fs::path& named) {
    return lang == "ja" ? "保存先の空き容量が足りません: " + named.string() +
                              "\n   空きを増やしてから、もう一度実行してください（続きから再開します）。\n"
                        : "Not enough free space on the destination: " + named.string() +
                              "\n   Free up space and run again (it resumes).\n";
  }

  fs::path disk_ = dir_ / "disk";
  fs::path ballast_ = disk_ / "ballast";

 private:
  bool mounted_ = false;
};

TEST_P(FullDisk, EndsWithTheMessageAndTheNextRunFinishes) {
  const FullDiskCase& c = GetParam();
  samplelib::Options phone = small_phone();
  phone.albums = 80;  // a state file of more than one page
  start_phone(phone);
  const fs::path reference = dir_ / "reference", out = disk_ / "out";
  std::vector<std::string> first = {"--prune", "--lang", c.lang}, second = first;
  first.insert(first.end(), c.first_options.begin(), c.first_options.end());
  second.insert(second.end(), c.second_options.begin(), c.second_options.end());

  for (const fs::path& o : {reference, out}) ASSERT_EQ(backup(first, o).status, 0);
  for (const fs::path& o : {reference, out}) c.change(*this, o);
  const auto done = backup(second, reference);
  ASSERT_EQ(done.status, 0) << done.err;

  const std::string state_before = read_file(state_file(out));
  ASSERT_GT(state_before.size(), PAGE);
  fill(c.full, c.left(*this));
  if (HasFatalFailure()) return;
  const auto cut = backup(second, out);
  EXPECT_EQ(cut.status, 1) << cut.out;
  if (c.named.empty()) {
    const std::string text = message(c.lang, out);
    const auto line_end = text.find('\n');
    EXPECT_TRUE(cut.err.starts_with(text.substr(0, line_end))) << cut.err;
    EXPECT_TRUE(cut.err.ends_with(text.substr(line_end))) << cut.err;
  } else {
    EXPECT_EQ(cut.err, message(c.lang, c.named == "." ? out : out / c.named));
  }
  EXPECT_EQ(read_file(state_file(out)), state_before);
  expect_nothing_partial(out);
  c.left_behind(*this, out);

  free_space();
  const auto r = backup(second, out);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const Tree expected = snapshot(reference), actual = snapshot(out);
  EXPECT_EQ(actual, expected) << tree_difference(expected, actual);
}

const FullDiskCase CASES[] = {
    {"Download", "en",
     [](FullDisk& t, const fs::path&) { write_file(t.phone_dir() / t.big_file(), pattern_bytes(t.big_size(), 3)); },
     {}, {}, Resource::bytes, [](FullDisk& t) { return t.big_size() / 2; }, "_cache_DCIM/DCIM/100APPLE/IMG_9001.MOV.part",
     [](FullDisk& t, const fs::path& out) {
       EXPECT_FALSE(fs::exists(out / "_cache_DCIM" / t.big_file()));
     }},
    // Links cost an inode each on tmpfs, as a name costs a record of the folder elsewhere.
    {"Placement", "en", [](FullDisk&, const fs::path&) {}, {"--media-types", "none"}, {}, Resource::inodes,
     [](FullDisk&) -> std::uint64_t { return 20; }, "",
     [](FullDisk&, const fs::path& out) {
       EXPECT_TRUE(fs::exists(out / "_MediaTypes"));
     }},
    // One page for the hard-link probe; the state file, first written once the phone's renames
    // are followed, needs two.
    {"StateSave", "ja", [](FullDisk&, const fs::path&) {}, {}, {}, Resource::bytes,
     [](FullDisk&) -> std::uint64_t { return PAGE; }, "."},
    // Room for four folders: those of the first file's removal folder (two, or four) are made,
    // those of the second one's not all.
    {"MoveIntoRemoved", "en", [](FullDisk& t, const fs::path& out) { t.drop_user_files(out); }, {}, {}, Resource::inodes,
     [](FullDisk&) -> std::uint64_t { return 4; }, "",
     [](FullDisk&, const fs::path& out) {
       const bool trip_moved = fs::exists(out / "_Removed" / "Trip" / "my notes.txt");
       const bool rome_moved = fs::exists(out / "_Removed" / "旅行" / "ヨーロッパ" / "ローマ" / "my list.txt");
       EXPECT_NE(trip_moved, rome_moved) << "one move made, the other cut off";
       EXPECT_NE(trip_moved, fs::exists(out / "Trip" / "my notes.txt"));
       EXPECT_NE(rome_moved, fs::exists(out / "旅行" / "ヨーロッパ" / "ローマ" / "my list.txt"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, ::testing::ValuesIn(CASES),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ae::test
