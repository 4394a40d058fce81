#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

  // Must stay above dir_ and app_: members are initialized in the order of their declaration, and
  // these two refer to what program_ returns.
  test::ProgramCopy program_;
  const test::TempDir& dir_ = program_.dir();
  const fs::path& app_ = program_.app();
};

// The lines of the review that the sample's summary predicts: the counts as the Photos app shows
// them, the lines of what it shows apart, and the shared albums' line.
std::vector<std::string> expected_review_lines(const samplelib::Summary& s) {
  std::size_t albums = 0;
  std::set<std::string> linked;
  for (const auto& a : s.albums) {
    albums += a.members.empty() && a.hidden_members.empty() ? 0 : 1;
    linked.insert(a.members.begin(), a.members.end());
  }
  const auto unsorted = std::ranges::count_if(s.library, [&](const std::string& p) { return !linked.contains(p); });
  const auto n = [](auto v) { return std::to_string(v); };
  return {"   " + n(albums) + " albums / " + n(s.library.size()) + " photos & videos (not in any album: " + n(unsorted) + ")\n",
          "   hidden: " + n(s.hidden_items) + " (kept out of the albums, only in the hidden folder)\n",
          "   edited: " + n(s.edited_items) + " (each backed up as the original and, beside it, the edit as \"…_edited\")\n",
          "   favorites: " + n(s.favorite_items) + "\n",
          "   bursts: " + n(s.bursts) + " (their " + n(s.burst_frames_set_aside) + " frames not picked go into a folder per burst)\n",
          "   " + n(s.shared_albums) + " shared albums / " + n(s.shared_album_items) + " photos & videos → _Shared Albums"};
}

// The member counts of the album lines of a review, and of the albums of a summary, in order.
std::vector<std::size_t> listed_counts(const std::string& review) {
  std::vector<std::size_t> counts;
  std::istringstream lines(review);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("     📁 ") && !line.starts_with("     📁 _Shared Albums/"))
      counts.push_back(std::stoul(line.substr(line.rfind("  (") + 3)));
  std::ranges::sort(counts);
  return counts;
}

std::vector<std::size_t> summary_counts(const samplelib::Summary& s) {
  std::vector<std::size_t> counts;
  for (const auto& a : s.albums)
    if (!a.members.empty() || !a.hidden_members.empty()) counts.push_back(a.members.size());
  std::ranges::sort(counts);
  return counts;
}

// Each iOS version's layout, from a phone that says it runs that version.
TEST_F(CommandLineWithPhone, ReviewFetchesTheDatabaseAndListsTheAlbumsAsThePhotosAppShowsThem) {
  for (const std::string ios : {"14.8.1", "15.8", "16.7.2", "17.1", "18.2"}) {
    SCOPED_TRACE("iOS " + ios);
    const fs::path phone = dir_ / ("phone-" + ios);
    const auto summary = samplelib::write_sample_phone(
        phone, samplelib::Options{.shared_albums = 1, .ios = std::stoi(ios)});
    start_devsim({test::trusted_phone(phone, "", "Hanako's iPhone", ios)});
    const fs::path db_folder = app_ / "_photos_db" / devsim().udid();
    fs::remove_all(db_folder);  // the copy of the phone before

    const auto r = run({"--list", "--lang", "en"});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    const std::string head = "== Connecting to iPhone… (tap \"Trust\" if asked) ==\n"
                             "   Device: Hanako's iPhone / iOS " + ios + "\n"
                             "[1/4] Fetching the Photos database… → " + db_folder.string() + "\n"
                             "[2/4] Reading albums…\n";
    EXPECT_TRUE(r.out.starts_with(head)) << r.out;
    for (const std::string& line : expected_review_lines(summary)) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    EXPECT_EQ(listed_counts(r.out), summary_counts(summary)) << r.out;
    EXPECT_NE(r.out.find("     📁 旅行/ヨーロッパ/2023/パリ 🗼  (3)\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nStopping here because of --list. Run again with --out to back up.\n"));
    EXPECT_TRUE(fs::exists(db_folder / "Photos.sqlite"));
    EXPECT_TRUE(test::wait_until([&] { return devsim().counter("connections.opened") == devsim().counter("connections.closed"); }));
  }

  // A second review reuses the copy, which still matches the phone's.
  const auto r = run({"--list"});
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
