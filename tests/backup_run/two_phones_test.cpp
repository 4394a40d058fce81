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
  void SetUp() override {
    summary_ = samplelib::write_sample_phone(phone_, small_phone());
    samplelib::Options second = small_phone();
    second.seed = 2;
    samplelib::write_sample_phone(second_phone_, second);
    // Both phones trusted this PC before the test.
    start_devsim({trusted_phone(phone_, "", MUM), trusted_phone(second_phone_, "", KID)});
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

  ProcessResult verify(const fs::path& out) { return program_.run({"--out", out.string(), "--verify", "--lang", "en"}); }
  fs::path db_root() const { return program_.app() / "_photos_db"; }
  fs::path copy_of(size_t phone) { return db_root() / devsim().udid(phone) / "Photos.sqlite"; }
  Json last_backup(const fs::path& out) const { return Json::parse(read_file(out / "_cache_DCIM" / "_last_backup.json")); }

  std::filesystem::path second_phone_ = dir_ / "phone2";
  fs::path kid_out_ = dir_ / "kid";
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
  const fs::path kid_out = kid_out_;
  auto r = backup({"--udid", devsim().udid(1)}, kid_out);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("   Device: " + std::string(KID) + " / iOS 16.7.2\n"), std::string::npos) << r.out;
  EXPECT_EQ(not_cached(second_phone_, kid_out / "_cache_DCIM"), std::vector<std::string>{});
  EXPECT_FALSE(not_cached(phone_, kid_out / "_cache_DCIM").empty());
  EXPECT_EQ(state(kid_out)["udid"], devsim().udid(1));
  EXPECT_EQ(state(kid_out)["device_name"], KID);
  EXPECT_EQ(devsim().counter("afc.FileRefRead", 0), 0u);

  r = backup({"--udid", "00008110-000000000000BEEF"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "❌ No attached iPhone has the UDID 00008110-000000000000BEEF. Nothing was changed.\n"
                   "   Attached iPhones:\n"
                   "     " + std::string(MUM) + " / iOS 16.7.2 / " + devsim().udid(0) + "\n"
                   "     " + std::string(KID) + " / iOS 16.7.2 / " + devsim().udid(1) + "\n");
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(TwoPhones, TheTrustedPhoneIsBackedUpWhileTheOtherAsksForTrust) {
  // The second phone never met this PC.
  devsim().reset_trust(false, 1);
  devsim().drop_pair_record(1);
  const auto r = backup({"--udid", devsim().udid(0)});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Trust This Computer"), std::string::npos) << r.out;
  EXPECT_EQ(devsim().counter("trust.dialogs", 1), 0u);  // nothing asked the other phone
  EXPECT_EQ(devsim().counter("lockdown.Pair", 0), 0u);
}

TEST_F(TwoPhones, ListDevicesNamesEveryAttachedPhone) {
  // The second phone never met this PC: it shows the Trust alert and answers nothing yet.
  devsim().reset_trust(false, 1);
  devsim().drop_pair_record(1);
  auto r = program_.run({"--list-devices", "--lang", "en"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Attached iPhones: 2\n"
                   "   " + std::string(MUM) + " / iOS 16.7.2 / " + devsim().udid(0) + "\n"
                   "   " + devsim().udid(1) + " (waiting for \"Trust\": unlock it and tap \"Trust\")\n");
  devsim().unplug(0);
  devsim().unplug(1);
  r = program_.run({"--list-devices"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "   接続中のiPhoneはありません。\n");
}

TEST_F(TwoPhones, AFolderFromBeforePhonesWereRecordedIsTakenOverByTheNextPhone) {
  ASSERT_EQ(backup({"--udid", devsim().udid(0)}).status, 0);
  Json doc = state(out_);
  doc.erase("udid");
  doc.erase("device_name");
  write_state(out_, doc);

  // A run from a local database copy has no phone: it neither takes the folder over nor asks.
  const auto db = program_.app() / "_photos_db" / devsim().udid(0) / "Photos.sqlite";
  ASSERT_TRUE(fs::exists(db));
  auto r = backup({"--db", db.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(state(out_).contains("udid"));

  r = backup({"--udid", devsim().udid(1), "--skip-pull"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(state(out_)["udid"], devsim().udid(1));
  EXPECT_EQ(state(out_)["device_name"], KID);
  // From now on the folder is the second phone's.
  r = backup({"--udid", devsim().udid(0)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("another iPhone: " + std::string(KID)), std::string::npos) << r.err;
  r = backup({"--db", db.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(state(out_)["udid"], devsim().udid(1));
}

// Backed up in turn, each phone keeps and reuses its own database copy, and each folder verifies
// intact from its own phone's copy.
TEST_F(TwoPhones, EachPhoneReusesItsOwnDatabaseCopy) {
  ASSERT_EQ(backup({"--udid", devsim().udid(0)}).status, 0);
  ASSERT_EQ(backup({"--udid", devsim().udid(1)}, kid_out_).status, 0);
  EXPECT_EQ(read_file(copy_of(0)), read_file(phone_ / "PhotoData" / "Photos.sqlite"));
  EXPECT_EQ(read_file(copy_of(1)), read_file(second_phone_ / "PhotoData" / "Photos.sqlite"));
  for (size_t phone : {0u, 1u}) {
    const fs::path out = phone == 0 ? out_ : kid_out_;
    EXPECT_EQ(last_backup(out)["phone"], devsim().udid(phone));
    EXPECT_EQ(last_backup(out)["database"], copy_of(phone).string());
  }
  const auto reads_before = devsim().counter("afc.FileRefRead", 0) + devsim().counter("afc.FileRefRead", 1);
  for (size_t phone : {0u, 1u}) {
    SCOPED_TRACE(phone);
    const auto r = backup({"--udid", devsim().udid(phone)}, phone == 0 ? out_ : kid_out_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("   Photos database: reusing the previous copy"), std::string::npos) << r.out;
  }
  EXPECT_EQ(devsim().counter("afc.FileRefRead", 0) + devsim().counter("afc.FileRefRead", 1), reads_before);
  for (const fs::path& out : {out_, kid_out_}) {
    const auto r = verify(out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("✅ The backup is intact ("), std::string::npos) << r.out;
  }
}

// A copy from before copies were kept per phone, lying in _photos_db itself, is taken over by the
// phone that runs next: its own copy is reused, another phone's is fetched again. Folders in
// _photos_db that are named by no UDID are left alone.
TEST_F(TwoPhones, ACopyFromBeforeIsTakenOverByTheNextPhone) {
  ASSERT_EQ(backup({"--udid", devsim().udid(0)}).status, 0);
  const std::string mum_db = read_file(copy_of(0));
  const fs::path stray = db_root() / "not a udid" / "Photos.sqlite";
  fs::create_directories(stray.parent_path());
  write_file(stray, "kept");
  const auto make_old_install = [&] {
    for (const auto& e : fs::directory_iterator(copy_of(0).parent_path())) fs::rename(e.path(), db_root() / e.path().filename());
    fs::remove(copy_of(0).parent_path());
  };

  make_old_install();
  auto r = backup({"--udid", devsim().udid(0)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   Photos database: moved the earlier copy into this iPhone's folder → " +
                       copy_of(0).parent_path().string() + "\n   Photos database: reusing the previous copy"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(db_root() / "Photos.sqlite"));
  EXPECT_FALSE(fs::exists(db_root() / "Photos.sqlite.stamp"));

  make_old_install();
  r = backup({"--udid", devsim().udid(1)}, kid_out_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   Photos database: moved the earlier copy into this iPhone's folder"), std::string::npos);
  EXPECT_EQ(r.out.find("reusing the previous copy"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(copy_of(1)), read_file(second_phone_ / "PhotoData" / "Photos.sqlite"));
  EXPECT_FALSE(fs::exists(copy_of(0)));
  // The first phone, whose copy went to the second one, fetches its own again.
  r = backup({"--udid", devsim().udid(0)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(copy_of(0)), mum_db);
  EXPECT_EQ(read_file(stray), "kept");
  EXPECT_EQ(verify(out_).status, 0);
}

// A verify reads the copy its backup read, and never another phone's: where that copy cannot be
// had, it says why, checks the cached files and the recorded album folders, and reports nothing
// missing that is not.
TEST_F(TwoPhones, VerifyNeverReadsAnotherPhonesCopy) {
  ASSERT_EQ(backup({"--udid", devsim().udid(0)}).status, 0);
  ASSERT_EQ(backup({"--udid", devsim().udid(1)}, kid_out_).status, 0);
  const Json record = last_backup(out_);
  const fs::path record_file = out_ / "_cache_DCIM" / "_last_backup.json";
  const fs::path shared = db_root() / "Photos.sqlite";
  const std::string names_unchecked = "✅ The cached files are intact (";
  const auto old_record = [&] {  // as written before copies were kept per phone
    Json doc = record;
    doc.erase("phone");
    doc["database"] = shared.string();
    write_file(record_file, doc.dump(1));
  };
  const fs::path aside = dir_ / "copy aside";
  const auto restore = [&] {
    write_file(record_file, record.dump(1));
    fs::remove(shared);
    if (fs::exists(aside)) fs::rename(aside, copy_of(0));
  };

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string told;  // "" when the names are checked
  };
  const std::vector<Case> cases = {
      {"an old record whose shared copy is still there",
       [&] {
         old_record();
         fs::copy_file(copy_of(0), shared);
         fs::last_write_time(shared, fs::last_write_time(copy_of(0)));
       },
       ""},
      {"an old record whose copy was taken over by its phone", old_record, ""},
      {"an old record whose shared copy is now another phone's",
       [&] {
         old_record();
         fs::copy_file(copy_of(1), shared);
         fs::rename(copy_of(0), aside);
       },
       "   ⚠ The Photos database copy that the last backup read was fetched again or moved since, and may now be "
       "another iPhone's: " + shared.string() + "\n"},
      {"a record naming another phone's copy",
       [&] {
         Json doc = record;
         doc["phone"] = devsim().udid(1);
         doc["database"] = copy_of(1).string();
         write_file(record_file, doc.dump(1));
       },
       "   ⚠ The record of the last backup names the Photos database copy of another iPhone (UDID " + devsim().udid(1) +
           "), but this folder holds the backup of the iPhone with UDID " + devsim().udid(0) + ": " +
           copy_of(1).string() + "\n"},
      {"a record whose copy lies in another phone's folder",
       [&] {
         Json doc = record;
         doc["database"] = copy_of(1).string();
         write_file(record_file, doc.dump(1));
       },
       "   ⚠ The record of the last backup names a Photos database copy of another iPhone than its own: " +
           copy_of(1).string() + "\n"},
      {"a record naming a copy that was deleted",
       [&] {
         Json doc = record;
         doc["database"] = (db_root() / devsim().udid(0) / "gone.sqlite").string();
         write_file(record_file, doc.dump(1));
       },
       "   ⚠ The Photos database copy that the last backup read is gone: " +
           (db_root() / devsim().udid(0) / "gone.sqlite").string() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const Tree before = snapshot(dir_.path());
    const auto r = verify(out_);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("❌"), std::string::npos) << r.out;
    if (c.told.empty()) {
      EXPECT_NE(r.out.find("✅ The backup is intact ("), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(c.told + "     The album, unsorted and media-type names cannot be checked"), std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find("   Album folders in the record: " + std::to_string(state(out_)["albums"].size()) + "\n"),
                std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find(names_unchecked), std::string::npos) << r.out;
    }
    EXPECT_EQ(snapshot(dir_.path()), before);
    restore();
  }

  // Without its copy, a verify still finds an album folder that is gone.
  fs::remove(copy_of(0));
  const std::string album = state(out_)["albums"].begin()->get<std::string>();
  fs::rename(out_ / album, dir_ / "album aside");
  const auto r = verify(out_);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("   ❌ missing: " + album + " — the album folder is gone\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n❌ Problems found: 1 (missing 1,"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ae::test
