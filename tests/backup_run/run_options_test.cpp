// The options of a backup as a user gives them: language, skipped download, a local database,
// media types.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

class RunOptionsTest : public BackupRunTest {};

// Both switches run against the same output folder, so each run has to find the special folders
// under the names the other language gave them.
TEST_F(RunOptionsTest, ALanguageSwitchRenamesTheSpecialFoldersAndBack) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  // These lists are taken before the switch and compared with the renamed folders afterwards. The
  // assertions below stop two empty lists from passing as a match.
  const auto unsorted = files_below(out_ / "_Unsorted");
  const auto media = files_below(out_ / "_MediaTypes");
  ASSERT_FALSE(unsorted.empty());
  ASSERT_FALSE(media.empty());
  ASSERT_TRUE(fs::is_directory(out_ / "_MediaTypes" / "Videos"));

  auto r = backup({"--lang", "ja"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n✅ 完了  → " + out_.string() + "\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(out_ / "_Unsorted"));
  EXPECT_FALSE(fs::exists(out_ / "_MediaTypes"));
  EXPECT_EQ(files_below(out_ / "_未分類"), unsorted);
  EXPECT_EQ(files_below(out_ / "_メディアタイプ"), media);
  EXPECT_TRUE(fs::is_directory(out_ / "_メディアタイプ" / "ビデオ"));

  // The way back is checked with a snapshot, which also covers sizes and shared names. Its paths
  // are relative to the folder itself, so the folder's own name does not enter the comparison.
  const auto tree = snapshot(out_ / "_未分類");
  r = backup({"--lang", "en"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(out_ / "_未分類"));
  EXPECT_EQ(snapshot(out_ / "_Unsorted"), tree);
  EXPECT_EQ(files_below(out_ / "_MediaTypes"), media);
}

TEST_F(RunOptionsTest, SkippedDownloadStillReleasesThePhoneAndALocalDatabaseNeedsNone) {
  start_phone(small_phone());
  ASSERT_EQ(backup().status, 0);
  const auto tree = snapshot(out_);
  // Read after the full backup, so an unchanged value later means that the second run opened no
  // file on the phone.
  const std::uint64_t opened = devsim().counter("afc.FileRefOpen");

  auto r = backup({"--skip-pull"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The lines are searched as one string, so nothing may stand between them: the phone is released
  // before organizing starts, even without a download.
  EXPECT_NE(r.out.find("[3/4] Download skipped(--skip-pull)\n"
                       "   📱 Finished talking to the iPhone. The rest runs on the PC, so you can unplug the cable\n"
                       "[4/4] Organizing into album folders → "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(devsim().counter("afc.FileRefOpen"), opened);  // the database copy matched; nothing read
  EXPECT_EQ(snapshot(out_), tree) << tree_difference(tree, snapshot(out_));

  // The database copied off the phone, with the phone unplugged.
  const fs::path db = dir_ / "Photos.sqlite";
  fs::copy_file(phone_ / "PhotoData" / "Photos.sqlite", db);
  devsim().unplug();
  r = backup({"--db", db.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("[1/4] Using local Photos database: " + db.string() + "\n")) << r.out;
  EXPECT_NE(r.out.find("[3/4] Download skipped(--db)\n[4/4] Organizing into album folders → "), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("📱"), std::string::npos);
  // Only the record of what the backup read its names from follows the other database.
  auto after = snapshot(out_);
  // erase returns the number of keys it removed, so 1 also proves that the record was in the tree.
  // It is taken out of both sides, and the remaining files must be equal.
  EXPECT_EQ(after.erase("_cache_DCIM/_last_backup.json"), 1u);
  auto expected = tree;
  expected.erase("_cache_DCIM/_last_backup.json");
  EXPECT_EQ(after, expected) << tree_difference(expected, after);
}

TEST_F(RunOptionsTest, MediaTypesNoneAListAndAll) {
  start_phone(small_phone());
  // This run fills the cache that the cases below organize from.
  ASSERT_EQ(backup({"--media-types", "none"}).status, 0);
  EXPECT_FALSE(fs::exists(out_ / "_MediaTypes"));

  struct Case {
    std::string option;
    std::vector<std::string> folders;  // what the media-type root may hold afterwards (empty: any)
    std::string names;                 // as the summary line lists them
  };
  // The second case has an unknown type and stray spaces around it. Both are ignored, and two
  // names remain in the summary line.
  const std::vector<Case> cases = {
      {"none", {}, ""},
      {"ビデオ, no such type ,スクリーンショット", {"Screenshots", "Videos"}, "Videos, Screenshots"},
      {"all", {}, "Screen Recordings, Slo-mo, Time-lapse, Videos, Screenshots, Panoramas, Animated, Portrait, Live Photos, Selfies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // The index comes from the address of the element, giving out-0, out-1 and out-2. This works
    // only while c is a reference into cases and not a copy.
    const fs::path out = dir_ / ("out-" + std::to_string(&c - cases.data()));
    // A new output folder has no cache of its own, so --skip-pull needs --cache to point at the
    // first run's.
    const auto r = backup({"--skip-pull", "--cache", cache_.string(), "--media-types", c.option}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string prefix = "   🏷 By media type: ";
    const auto line = r.out.find(prefix);
    if (c.names.empty()) {
      EXPECT_EQ(line, std::string::npos) << r.out;
      EXPECT_FALSE(fs::exists(out / "_MediaTypes"));
      continue;
    }
    ASSERT_NE(line, std::string::npos) << r.out;
    // The search starts at the prefix, and the number of items between the two parts is left open.
    EXPECT_NE(r.out.find(" items organized into _MediaTypes (" + c.names + ")\n", line), std::string::npos) << r.out;
    if (c.folders.empty()) continue;
    // Only the wanted types get folders (a type whose items are all in the cloud gets none).
    std::size_t folders = 0;
    for (const auto& e : fs::directory_iterator(out / "_MediaTypes")) {
      ++folders;
      EXPECT_NE(std::ranges::find(c.folders, e.path().filename().string()), c.folders.end()) << e.path();
    }
    // Without this, an empty media-type root would pass the loop above.
    EXPECT_GT(folders, 0u);
  }
}

}  // namespace
}  // namespace ae::test
