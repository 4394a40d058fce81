// --verify on a backup of the simulated phone, as a user runs it: it passes on an intact backup,
// names each kind of damage, and changes nothing, whatever it finds.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/download/integrity_record.h"
#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

class Verify : public BackupRunTest {
 protected:
  ProcessResult verify(const std::vector<std::string>& extra = {"--lang", "en"}, const fs::path& out = {}) {
    std::vector<std::string> args = {"--out", (out.empty() ? out_ : out).string(), "--verify"};
    args.insert(args.end(), extra.begin(), extra.end());
    return program_.run(args);
  }

  // An album member whose file is in the cache, and the name it has in its album's folder.
  struct Placed {
    std::string asset;
    fs::path name;
    std::string shown() const { return name.lexically_relative(name.parent_path().parent_path()).string(); }
  };
  std::vector<Placed> placed_members() const {
    std::vector<Placed> found;
    const AlbumIndex library = read_library();
    for (const auto& [album, members] : library.albums) {
      if (album.find('/') != std::string::npos) continue;  // top-level albums, so shown() is the album and name
      for (const std::string_view member : members) {
        const std::string asset(member);
        if (!fs::exists(cached(asset))) continue;
        for (const auto& e : fs::directory_iterator(out_ / album))
          if (fs::equivalent(e.path(), cached(asset))) found.push_back({asset, e.path()});
      }
    }
    return found;
  }
  std::size_t cached_count() const {
    std::size_t n = 0;
    for (const char* tree : {"DCIM", "PhotoData"})
      for (const auto& e : fs::recursive_directory_iterator(cache_ / tree)) n += e.is_regular_file();
    return n;
  }
};

// Rewrites a file in place, so that every name it has keeps sharing it.
void rewrite_in_place(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Verify, NamesEachDamageAndPassesOnceItIsRepaired) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  auto r = verify();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string files = std::to_string(cached_count());
  EXPECT_NE(r.out.find("\r   checked " + files + "/" + files + "  0.0/0.0 GB\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("✅ The backup is intact (" + files + " files re-read, "), std::string::npos) << r.out;
  r = verify({});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("✅ バックアップは無事です（ファイル " + files + " 個を読み直し"), std::string::npos) << r.out;

  const auto members = placed_members();
  ASSERT_GE(members.size(), 4u);
  const Placed &flipped = members[0], &cut = members[1], &removed = members[2], &copied = members[3];
  const std::string flipped_bytes = read_file(cached(flipped.asset)), cut_bytes = read_file(cached(cut.asset));
  std::string with_flip = flipped_bytes;
  with_flip[with_flip.size() / 2] ^= 0x01;
  const auto relink = [](const Placed& p, const fs::path& src) {
    fs::remove(p.name);
    fs::create_hard_link(src, p.name);
  };
  struct Case {
    const char* name;
    std::function<void()> damage, repair;
    std::string line;
  } cases[] = {
      {"a flipped byte", [&] { rewrite_in_place(cached(flipped.asset), with_flip); },
       [&] { rewrite_in_place(cached(flipped.asset), flipped_bytes); },
       "   ❌ changed: " + flipped.asset + " — its content differs from the record\n"},
      {"a truncated file", [&] { fs::resize_file(cached(cut.asset), cut_bytes.size() / 2); },
       [&] { rewrite_in_place(cached(cut.asset), cut_bytes); },
       "   ❌ changed: " + cut.asset + " — its size differs from the record (now / recorded: " +
           std::to_string(cut_bytes.size() / 2) + " / " + std::to_string(cut_bytes.size()) + " bytes)\n"},
      {"a removed album name", [&] { fs::remove(removed.name); }, [&] { relink(removed, cached(removed.asset)); },
       "   ❌ missing: " + removed.shown() + " — the name is gone\n"},
      {"a name replaced by a copy",
       [&] {
         fs::remove(copied.name);
         fs::copy_file(cached(copied.asset), copied.name);
       },
       [&] { relink(copied, cached(copied.asset)); },
       "   ❌ unlinked: " + copied.shown() + " — another file stands there, not a link to the cached file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    const Tree damaged = snapshot(dir_.path());
    r = verify();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n❌ Problems found: 1 ("), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(dir_.path()), damaged);
    c.repair();
    r = verify();
    EXPECT_EQ(r.status, 0) << r.out;
  }
}

TEST_F(Verify, BadInputGetsAClearMessageAndChangesNothing) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  const fs::path record = record_path(cache_);
  const std::string good_record = read_file(record);
  const std::string asset = placed_members().front().asset;
  // The cached file is kept aside while something else stands in its place, so that its album
  // names still share it when it is back.
  const fs::path aside = dir_ / "aside";
  const auto put_back = [&] {
    fs::remove(cached(asset));
    fs::rename(aside, cached(asset));
  };

  struct Case {
    const char* name;
    std::function<void()> damage, repair;
    std::string expected;  // on standard error for a verify that cannot start, else on standard output
    bool on_err;
  } cases[] = {
      {"a record cut short", [&] { write_file(record, good_record.substr(0, good_record.size() - 9)); },
       [&] { write_file(record, good_record); },
       "❌ The integrity record is damaged: " + record.string() + " (line ", true},
      {"a record edited by hand",
       [&] {
         std::string edited = good_record;
         edited[edited.find('\n') + 20] ^= 0x01;
         write_file(record, edited);
       },
       [&] { write_file(record, good_record); },
       "❌ The integrity record is damaged: " + record.string() + " (line 2)\n   It was cut short or edited by hand. "
       "Nothing was changed.", true},
      {"a cached file replaced by a folder",
       [&] {
         fs::rename(cached(asset), aside);
         fs::create_directory(cached(asset));
       },
       put_back, "   ❌ changed: " + asset + " — the file was replaced by a folder\n", false},
      {"a cached file replaced by a link",
       [&] {
         fs::rename(cached(asset), aside);
         fs::create_symlink(aside, cached(asset));
       },
       put_back, "   ❌ changed: " + asset + " — the file was replaced by a link\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    const Tree before = snapshot(dir_.path());
    const std::string record_before = read_file(record);
    const auto r = verify();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE((c.on_err ? r.err : r.out).find(c.expected), std::string::npos) << r.out << r.err;
    EXPECT_EQ(snapshot(dir_.path()), before);
    EXPECT_EQ(read_file(record), record_before);
    c.repair();
  }

  // Folders that never held a backup: one empty, one that does not exist. Neither is created into.
  fs::create_directories(dir_ / "empty");
  for (const fs::path& folder : {dir_ / "empty", dir_ / "absent"}) {
    const auto r = verify({"--lang", "en"}, folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "❌ There is no backup in this folder: " + folder.string() + "\n");
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "empty"));
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
  // A usage error, in the run's language.
  for (const auto& [args, text] :
       {std::pair<std::vector<std::string>, std::string>{{"--verify"}, "--verify は --out と一緒に指定してください"},
        {{"--verify", "--list", "--out", out_.string(), "--lang", "en"}, "--verify needs --out (it cannot be used with --list)"}}) {
    const auto r = program_.run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
  }
  EXPECT_EQ(verify().status, 0);
}

// A backup made before the record existed: verify asks for one backup first; that backup hashes
// the cached files once, and then the backup verifies intact.
TEST_F(Verify, FilesCachedBeforeTheRecordAreRecordedByTheNextBackup) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  fs::remove(record_path(cache_));
  fs::remove(cache_ / "_last_backup.json");
  auto r = verify();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("❌ This backup has no integrity record yet: " + out_.string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(record_path(cache_)));

  const std::string files = std::to_string(cached_count());
  r = backup();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   Integrity record: reading " + files + " cached files that have no entry yet\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   0 new downloads"), std::string::npos) << r.out;
  r = verify();
  EXPECT_EQ(r.status, 0) << r.out;
  // Recorded once: the backup after finds nothing left to read.
  r = backup();
  EXPECT_EQ(r.out.find("Integrity record: reading"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ae::test
