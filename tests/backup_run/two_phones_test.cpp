// Two phones of one family attached to one PC: each backup folder belongs to the phone that made
// it, --udid picks a phone, --list-devices shows them, and a folder from before phones were
// recorded is taken over by the phone that backs up into it next.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* MUM = "ママのiPhone";
constexpr const char* KID = "Kid's iPhone";

class TwoPhones : public BackupRunTest {
 protected:
  // The order in start_devsim fixes the indexes used throughout: 0 is MUM's phone and 1 is KID's.
  // The second seed gives the other phone different bytes, and summary_ describes the first phone
  // only.
  void SetUp() override {
    summary_ = samplelib::write_sample_phone(phone_, small_phone());
    samplelib::Options second = small_phone();
    second.seed = 2;
    samplelib::write_sample_phone(second_phone_, second);
    start_devsim({SimPhone(phone_, "", MUM), SimPhone(second_phone_, "", KID)});
  }

  Json state(const fs::path& out) const { return Json::parse(read_file(out / "_album_state.json")); }
  // The ordered JSON type keeps the keys in the order they were read, so an edit changes only the
  // fields it touches and not their order.
  void write_state(const fs::path& out, const Json& doc) const { write_file(out / "_album_state.json", doc.dump(1)); }

  // The files of the phone's DCIM tree that the cache lacks or holds with other bytes. The two
  // sample phones use the same file names, with different bytes.
  static std::vector<std::string> not_cached(const fs::path& root, const fs::path& cache) {
    std::vector<std::string> lacking;
    for (const auto& e : fs::recursive_directory_iterator(root / "DCIM")) {
      if (!e.is_regular_file()) continue;
      const fs::path rel = fs::relative(e.path(), root);
      // Existence is tested first, so the cache file is read only when it is there. An empty
      // result means that the cache holds the phone's whole DCIM tree; extra files in the cache
      // are not noticed.
      if (!fs::exists(cache / rel) || read_file(cache / rel) != read_file(e.path())) lacking.push_back(rel.string());
    }
    return lacking;
  }

  // Initialized from dir_, which belongs to the base class and so exists before this member.
  std::filesystem::path second_phone_ = dir_ / "phone2";
};

TEST_F(TwoPhones, AFolderOfAnotherPhoneIsLeftAsItIs) {
  // No --udid is given although two phones are attached; the record checked below shows that phone
  // 0 was used.
  ASSERT_EQ(backup().status, 0);
  EXPECT_EQ(state(out_)["udid"], devsim().udid(0));
  EXPECT_EQ(state(out_)["device_name"], MUM);
  const std::string mum = std::string(MUM) + " (UDID " + devsim().udid(0) + ")";
  const std::string kid = std::string(KID) + " (UDID " + devsim().udid(1) + ")";

  struct Case {
    std::string name;
    std::function<void(Json&)> edit_state;
    std::vector<std::string> args;
    std::vector<std::string> told;  // lines or parts of the message
  };
  // The cases share one folder and run in this order. The one that replaces the UDID with a number
  // must stay last, because it destroys the owner record that the refusals before it depend on.
  const std::vector<Case> cases = {
      {"the other phone chosen", nullptr, {"--udid", devsim().udid(1), "--prune"},
       {"❌ This destination folder holds the backup of another iPhone: " + mum,
        "   Connected iPhone: " + kid + "\n   Nothing was changed. Choose another folder for this iPhone."}},
      {"the other phone alone, organizing only", nullptr, {"--skip-pull", "--prune"}, {mum, kid}},
      {"in Japanese", nullptr, {"--udid", devsim().udid(1), "--lang", "ja"},
       {"❌ この出力先フォルダは別のiPhoneのバックアップです: " + std::string(MUM) + "（UDID " + devsim().udid(0) + "）",
        "   接続中のiPhone: " + std::string(KID) + "（UDID " + devsim().udid(1) + "）"}},
      {"a dry run", nullptr, {"--udid", devsim().udid(1), "--dry-run", "--prune"}, {mum, kid}},
      {"a UDID that is no text", [](Json& doc) { doc["udid"] = 8110; }, {"--udid", devsim().udid(0), "--prune"},
       {"❌ The UDID in the backup's record file is not text: " + (out_ / "_album_state.json").string(),
        "Nothing was changed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.edit_state) {
      Json doc = state(out_);
      c.edit_state(doc);
      write_state(out_, doc);
    }
    // With phone 0 gone, the second phone is the only one attached and is used without --udid.
    // Phone 0 comes back at the end of the loop body, since later cases name both phones.
    if (c.name == "the other phone alone, organizing only") devsim().unplug(0);
    const Tree before = snapshot(out_);
    // A snapshot holds sizes but no contents, so a record rewritten at the same length would look
    // unchanged. Its bytes are therefore compared separately.
    const std::string state_before = read_file(out_ / "_album_state.json");

    const auto r = backup(c.args);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const std::string& part : c.told) EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
    // The refusal has to come before the first step is announced.
    EXPECT_EQ(r.out.find("[1/4]"), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(out_), before) << tree_difference(before, snapshot(out_));
    EXPECT_EQ(read_file(out_ / "_album_state.json"), state_before);
    if (c.name == "the other phone alone, organizing only") devsim().replug(0);
  }
}

TEST_F(TwoPhones, UdidChoosesThePhoneAndAnUnknownOneChangesNothing) {
  const fs::path kid_out = dir_ / "kid";
  auto r = backup({"--udid", devsim().udid(1)}, kid_out);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   Device: " + std::string(KID) + " / iOS 16.7.2\n"), std::string::npos) << r.out;
  EXPECT_EQ(not_cached(second_phone_, kid_out / "_cache_DCIM"), std::vector<std::string>{});
  // Shows that the check above can fail: the other phone's files are not all in this cache.
  EXPECT_FALSE(not_cached(phone_, kid_out / "_cache_DCIM").empty());
  EXPECT_EQ(state(kid_out)["udid"], devsim().udid(1));
  EXPECT_EQ(state(kid_out)["device_name"], KID);
  // The phone that was not chosen must not have had a single file read.
  EXPECT_EQ(devsim().counter("afc.FileRefRead", 0), 0u);

  // The earlier run wrote to kid_out, so out_ does not exist yet, and its absence afterwards
  // proves that the refusal created nothing.
  r = backup({"--udid", "00008110-000000000000BEEF"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "❌ No attached iPhone has the UDID 00008110-000000000000BEEF. Nothing was changed.\n"
                   "   Attached iPhones:\n"
                   "     " + std::string(MUM) + " / iOS 16.7.2 / " + devsim().udid(0) + "\n"
                   "     " + std::string(KID) + " / iOS 16.7.2 / " + devsim().udid(1) + "\n");
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(TwoPhones, ListDevicesNamesEveryAttachedPhone) {
  // A phone that refuses pairing still counts among the attached ones, but is shown by its UDID
  // alone, without name or version. The status stays 0.
  devsim().refuse_pair_record(1);
  auto r = program_.run({"--list-devices", "--lang", "en"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Attached iPhones: 2\n"
                   "   " + std::string(MUM) + " / iOS 16.7.2 / " + devsim().udid(0) + "\n"
                   "   " + devsim().udid(1) + " (not answering: unlock it and tap \"Trust\")\n");
  devsim().unplug(0);
  devsim().unplug(1);
  // Having no phone attached is a valid answer here and not an error, so the status is 0. Without
  // --lang the text is Japanese.
  r = program_.run({"--list-devices"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "   接続中のiPhoneはありません。\n");
}

TEST_F(TwoPhones, AFolderFromBeforePhonesWereRecordedIsTakenOverByTheNextPhone) {
  ASSERT_EQ(backup({"--udid", devsim().udid(0)}).status, 0);
  Json doc = state(out_);
  // Only the owner fields go; the rest of the record stays as the first backup wrote it.
  doc.erase("udid");
  doc.erase("device_name");
  write_state(out_, doc);

  // A run from a local database copy has no phone: it neither takes the folder over nor asks.
  const auto db = program_.app() / "_photos_db" / "Photos.sqlite";
  ASSERT_TRUE(fs::exists(db));
  auto r = backup({"--db", db.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(state(out_).contains("udid"));

  // --skip-pull still connects to the phone, and that is enough to take the folder over; no
  // download is needed.
  r = backup({"--udid", devsim().udid(1), "--skip-pull"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(state(out_)["udid"], devsim().udid(1));
  EXPECT_EQ(state(out_)["device_name"], KID);
  // From now on the folder is the second phone's.
  r = backup({"--udid", devsim().udid(0)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("another iPhone: " + std::string(KID)), std::string::npos) << r.err;
  r = backup({"--db", db.string()});
  // A run from a local database is also accepted in a folder that has an owner, and leaves that
  // owner in place.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(state(out_)["udid"], devsim().udid(1));
}

}  // namespace
}  // namespace ae::test
