// check_hardlink on one file system and across two, and _hide_folder_only off Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/backup/check_hardlink.h"
#include "engine/backup/hide_folder.h"
#include "engine/frame/language.h"
#include "engine/platform/windows_api.h"
#include "tests/backup/placement_fixture.h"

namespace ae {
namespace {
namespace fs = std::filesystem;
using test::names_in;
using test::read_file;
using test::write_file;

class CheckHardlink : public test::PlacementTest {};

TEST_F(CheckHardlink, LinksWorkOnOneFileSystemAndNoProbeIsLeft) {
  // The test creates neither level itself, so the check has to make the output folder before it
  // can try a link there.
  const fs::path deep_out = out / "new" / "folder";
  for (const std::string lang : {"ja", "en"}) {
    set_language(lang);
    // A new capture for each language, so the comparison sees the text of this one call.
    test::ChannelCapture capture;
    EXPECT_TRUE(check_hardlink(cache, deep_out));
    EXPECT_EQ(capture.text(), lang == "ja" ? "   ✅ ハードリンクが使えます（アルバム・種類別フォルダを作っても容量は増えません）\n"
                                           : "   ✅ Hard links work (album and media-type folders cost no extra space)\n");
  }
  EXPECT_TRUE(names_in(cache).empty());
  EXPECT_TRUE(names_in(deep_out).empty());
}

TEST_F(CheckHardlink, ExistingFilesWithProbeNamesAreLeftAlone) {
  // The name has the full form of a probe, the prefix and 32 hex digits, so only the contents can
  // tell these files from leftovers: a probe holds "test" or nothing, as the next test shows.
  const std::string probe = ".iab_linktest_0123456789abcdef0123456789abcdef";
  write_file(cache / probe, "mine");
  write_file(out / (probe + ".link"), "mine too");
  EXPECT_TRUE(check_hardlink(cache, out));
  EXPECT_EQ(names_in(cache), std::set<std::string>{probe});
  EXPECT_EQ(read_file(cache / probe), "mine");
  EXPECT_EQ(read_file(out / (probe + ".link")), "mine too");
}

TEST_F(CheckHardlink, LeftoversOfAProbeThatWasCutOffAreRemoved) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  const std::string probe = ".iab_linktest_" + id;
  write_file(cache / probe, "test");
  // The second half of a probe: the same file under the name with ".link" in the output folder, so
  // its contents are "test" as well.
  fs::create_hard_link(cache / probe, out / (probe + ".link"));
  // The digits reversed give a second well-formed name that differs from the first. An empty file
  // counts as a leftover too.
  write_file(cache / (".iab_linktest_" + std::string(id.rbegin(), id.rend())), "");  // cut off before writing
  // Names and contents the probe never makes stay.
  std::set<std::string> kept_in_cache = {".iab_linktest_0123456789abcdef0123456789abcde", probe + ".link",
                                         ".iab_linktest_ffffffffffffffffffffffffffffffff"};
#ifndef _WIN32
  // Upper-case digits only where names differing in case are two files.
  kept_in_cache.insert(".iab_linktest_0123456789ABCDEF0123456789ABCDEF");
#endif
  // Each of these misses the probe's form in one point: 31 digits instead of 32, the ".link" name
  // in the cache instead of the output folder, upper-case digits, or, for the name of f's,
  // contents one byte longer than "test".
  for (const std::string& name : kept_in_cache)
    write_file(cache / name, name.ends_with("ffff") ? "tests" : "test");
  // A well-formed link name, but a folder and not a file, so it has to stay.
  fs::create_directories(out / (".iab_linktest_" + std::string(32, 'e') + ".link"));
  write_file(out / probe, "test");  // the cache's form of the name, in the output folder

  EXPECT_TRUE(check_hardlink(cache, out));
  EXPECT_EQ(names_in(cache), kept_in_cache);
  std::set<std::string> in_out = names_in(out);
  // The cache folder may itself lie in the output folder and is no leftover; erasing a name that
  // is not in the set does nothing.
  in_out.erase(cache.filename().string());
  // The hard link made above is gone, while the folder and the file with the cache's form of the
  // name remain.
  EXPECT_EQ(in_out, (std::set<std::string>{".iab_linktest_" + std::string(32, 'e') + ".link", probe}));
}

TEST_F(CheckHardlink, AcrossFileSystemsThreeLinesAndNoProbeLeft) {
  // Null when the machine offers no second file system; the test is then skipped, since a hard
  // link cannot fail for this reason within one.
  const std::unique_ptr<test::TempDir> other = test::other_file_system_dir();
  if (!other) GTEST_SKIP() << test::NO_SECOND_FILE_SYSTEM;
  const fs::path other_cache = other->path() / "cache";
  set_language("ja");
  EXPECT_FALSE(check_hardlink(other_cache, out));
  set_language("en");
  EXPECT_FALSE(check_hardlink(other_cache, out));
  // The fixture's capture spans both calls, so the Japanese lines come first and the English ones
  // follow.
  EXPECT_EQ(channels.text(),
            "   ⚠ この保存先ではハードリンクが使えません。\n"
            "     同じ写真がアルバムと種類別フォルダにそれぞれ実体コピーされるため、容量が数倍必要になります。\n"
            "     保存先とキャッシュを同じドライブ（NTFS）にすると解決します。\n"
            "   ⚠ Hard links are not available on this destination.\n"
            "     Each photo will be copied into every folder it belongs to, so it needs several times the space.\n"
            "     Putting the destination and the cache on the same NTFS drive fixes this.\n");
  // The failed link must not keep the check from removing the probe file it tried to link.
  EXPECT_TRUE(names_in(other_cache).empty());
  EXPECT_TRUE(names_in(out).empty());
}

TEST_F(CheckHardlink, FoldersThatCannotBeCreatedRaise) {
  // A regular file stands where a parent folder is needed, so "cache" cannot be made below it.
  // That is an exception and not false, which is the answer for a destination without hard links.
  write_file(base / "file", "x");
  EXPECT_THROW(check_hardlink(base / "file" / "cache", out), fs::filesystem_error);
}

#ifdef _WIN32
TEST(HideFolderOnly, HidesTheFolderButNotWhatIsInIt) {
  test::TempDir tmp;
  test::write_file(tmp / "cache" / "a.jpg", "x");
  EXPECT_TRUE(_hide_folder_only(tmp / "cache"));
  // The attribute is read from the folder and from the file in it separately, since hiding the
  // folder must not mark its contents.
  EXPECT_TRUE(GetFileAttributesW((tmp / "cache").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(GetFileAttributesW((tmp / "cache" / "a.jpg").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(_hide_folder_only(tmp / "missing"));
}
#else
TEST(HideFolderOnly, DoesNothingOffWindows) {
  test::TempDir tmp;
  // An existing folder and a missing one get the same answer here, so false does not tell a caller
  // that the folder is missing.
  EXPECT_FALSE(_hide_folder_only(tmp.path()));
  EXPECT_FALSE(_hide_folder_only(tmp / "missing"));
}
#endif

}  // namespace
}  // namespace ae
