#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/devsim_support/devsim_fixture.h"
#include "tests/cli/program_copy.h"
#include "tools/samplelib/sample_phone.h"

namespace ae {
namespace {
namespace fs = std::filesystem;

// The review as a user runs it against a phone: the real client through the simulated phone.
class CommandLineWithPhone : public test::DevsimTest {
 protected:
  test::ProcessResult run(const std::vector<std::string>& args) { return program_.run(args); }

  test::ProgramCopy program_;
  const test::TempDir& dir_ = program_.dir();
  const fs::path& app_ = program_.app();
};

TEST_F(CommandLineWithPhone, ReviewFetchesTheDatabaseAndListsTheAlbums) {
  const auto summary = samplelib::write_sample_phone(dir_ / "phone", samplelib::Options{});
  start_devsim({test::trusted_phone(dir_ / "phone", "", "Hanako's iPhone", "17.1")});

  std::size_t albums = 0;
  std::set<std::string> linked;
  for (const auto& a : summary.albums) {
    albums += a.members.empty() && a.hidden_members.empty() ? 0 : 1;
    linked.insert(a.members.begin(), a.members.end());
  }
  // As the Photos app counts: hidden items and the burst frames set aside are not in the library.
  const auto unsorted = std::ranges::count_if(summary.library, [&](const std::string& p) { return !linked.contains(p); });
  const std::string count_line = "   " + std::to_string(albums) + " albums / " + std::to_string(summary.library.size()) +
                                 " photos & videos (not in any album: " + std::to_string(unsorted) + ")\n";

  auto r = run({"--list", "--lang", "en"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  const fs::path db_folder = app_ / "_photos_db" / devsim().udid();
  const std::string head = "== Connecting to iPhone… (tap \"Trust\" if asked) ==\n"
                           "   Device: Hanako's iPhone / iOS 17.1\n"
                           "[1/4] Fetching the Photos database… → " + db_folder.string() + "\n"
                           "[2/4] Reading albums…\n";
  EXPECT_TRUE(r.out.starts_with(head)) << r.out;
  EXPECT_NE(r.out.find(count_line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     📁 旅行/ヨーロッパ/2023/パリ 🗼  (3)\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("\nStopping here because of --list. Run again with --out to back up.\n"));
  EXPECT_TRUE(fs::exists(db_folder / "Photos.sqlite"));
  EXPECT_TRUE(test::wait_until([&] { return devsim().counter("connections.opened") == devsim().counter("connections.closed"); }));

  // A second review reuses the copy, which still matches the phone's.
  r = run({"--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   写真データベース: 取得済みを再利用（再取得するには『アルバム情報を取り直す』）\n"), std::string::npos) << r.out;
}

TEST_F(CommandLineWithPhone, NoPhoneEndsWithTheHelpText) {
  test::write_small_phone(dir_ / "phone", {{"IMG_0001.HEIC", "x"}});
  start_devsim({test::trusted_phone(dir_ / "phone")});
  devsim().unplug();
  const auto r = run({"--list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("❌ iPhoneに接続できませんでした。\n   確認すること:\n")) << r.err;
  EXPECT_TRUE(r.err.ends_with("   詳細: IdeviceError: IDEVICE_E_NO_DEVICE\n")) << r.err;
}

}  // namespace
}  // namespace ae
