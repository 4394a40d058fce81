// A seeded soak of backups against the simulated phone: random edits in the Photos app, a backup
// with random options after each, and the whole backup folder checked against a model of what it
// must hold, then an immediate second run that must change nothing. The test command runs 20 steps;
// scripts/soak.sh runs any number with any seed (AE_SOAK_STEPS, AE_SOAK_SEED) and prints what led
// to a fault, so that it can be replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/library/parse_albums.h"
#include "tests/backup_run/backup_fixture.h"
#include "tests/backup_run/soak_checks.h"
#include "tests/backup_run/soak_edits.h"
#include "tests/backup_run/soak_model.h"
#include "tests/backup_run/soak_options.h"
#include "tests/support/capture.h"

namespace ae::test {
namespace {
namespace fs = std::filesystem;

std::uint64_t from_environment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// How often each edit and each option came up, for the soak's report.
struct Tally {
  std::map<std::string, int> edits, options;
  void count(const SoakOptions& o) {
    ++options["prune " + std::string(o.prune ? "on" : "off")];
    ++options["--lang " + o.lang];
    ++options[o.no_date_prefix ? "--no-date-prefix" : "date prefixes"];
    ++options[o.refresh_db ? "--refresh-db" : "database reused if unchanged"];
    if (o.skip_pull) ++options["--skip-pull"];
    if (o.fast_rescan) ++options["--fast-rescan"];
    ++options["--media-types " + o.media_types];
    ++options[o.skip_hidden ? "--hidden skip" : "hidden folder"];
    ++options[o.favorites_off ? "--favorites off" : "favorites folder"];
    ++options[o.originals_only ? "--edits original" : "edits beside their originals"];
  }
  std::string text() const {
    std::ostringstream s;
    s << "edits:";
    for (const auto& [k, n] : edits) s << " " << k << " " << n << ";";
    s << "\nbackups (each run twice):";
    for (const auto& [k, n] : options) s << " " << k << " " << n << ";";
    return s.str();
  }
};

class BackupSoak : public BackupRunTest {
 protected:
  fs::path phone_db() const { return phone_ / "PhotoData" / "Photos.sqlite"; }
  // The database the engine read: its copy is fetched again when asked, or when the phone's file
  // changed in size or time since the last fetch.
  void follow_fetch(const SoakOptions& o) {
    const auto stamp = std::make_pair(fs::file_size(phone_db()), fs::last_write_time(phone_db()));
    if (o.refresh_db || !fs::exists(fetched_) || stamp != fetched_stamp_) {
      fs::copy_file(phone_db(), fetched_, fs::copy_options::overwrite_existing);
      fetched_stamp_ = stamp;
      edited_ = false;
    }
  }
  ExpectedAlbums expectation(const SoakOptions& o) const {
    ChannelCapture quiet;
    return expected_albums(parse_albums(fetched_), phone_, !o.no_date_prefix, !o.originals_only,
                           o.skip_pull ? &cache_ : nullptr);
  }

  fs::path fetched_ = dir_ / "fetched.sqlite";
  std::pair<std::uintmax_t, fs::file_time_type> fetched_stamp_;
  bool edited_ = false;
};

void add_faults(std::vector<std::string>& to, const std::string& what, const std::vector<std::string>& found) {
  for (const std::string& f : found) to.push_back(what + ": " + f);
}

TEST_F(BackupSoak, RandomEditsAndOptionsKeepTheBackupRight) {
  const std::uint64_t steps = from_environment("AE_SOAK_STEPS", 20);
  const std::uint64_t seed = from_environment("AE_SOAK_SEED", 20240611);
  std::cout << "soak: seed " << seed << ", " << steps << " steps" << std::endl;
  samplelib::Options phone = small_phone();
  phone.seed = seed;
  // A phone with iCloud Photos: a quarter of the items outside DCIM, and a shared album.
  phone.icloud_fraction = 0.25;
  phone.shared_albums = 1;
  start_phone(phone);
  ASSERT_FALSE(fs::exists(phone_db().string() + "-wal"));

  samplelib::SeededRandom random(samplelib::derive_seed(seed, 1));
  Tally tally;
  std::string history;  // every step's edits and options, for a replay
  SoakOptions last;
  std::map<std::string, std::string> last_path_of_key;
  for (std::uint64_t step = 0; step < steps; ++step) {
    std::string edits;
    if (step > 0) {
      samplelib::PhotosApp app(phone_);
      for (std::uint64_t n = 1 + random.below(3); n > 0; --n) {
        const SoakEdit edit = random_edit(app, random);
        ++tally.edits[edit.kind];
        edits += "  photos_app --phone PHONE " + edit.command + "\n";
      }
      edited_ = true;
    }
    const SoakOptions options = random_options(random, last, edited_, step == 0);
    tally.count(options);
    history += "step " + std::to_string(step) + ":\n" + edits + "  album_export --out OUT " + options.text() + "\n";

    const TreeListing before = list_tree(out_);
    follow_fetch(options);
    const auto first = backup(options.arguments());
    std::vector<std::string> faults;
    if (first.status != 0) faults.push_back("the backup failed (" + std::to_string(first.status) + "): " + first.err);
    const ExpectedAlbums expected = expectation(options);
    const TreeListing after = list_tree(out_);
    add_faults(faults, "albums", album_faults(out_, cache_, expected, options.prune, !options.no_date_prefix));
    add_faults(faults, "identity",
               lost_files(before, after, folder_moves(last_path_of_key, expected.path_of_key, last.lang, options.lang)));
    add_faults(faults, "leftovers", leftovers(after));

    // The same command again, less the fetch: a fetched database is a new file, and the record of
    // what the backup read says so.
    SoakOptions again = options;
    again.refresh_db = false;
    const auto records_after = records(out_, after);
    const auto second = backup(again.arguments());
    if (second.status != 0) faults.push_back("the second backup failed: " + second.err);
    add_faults(faults, "second run", changes(out_, after, records_after, list_tree(out_)));

    if (!faults.empty()) {
      std::string report;
      for (const std::string& f : faults) report += "  " + f + "\n";
      FAIL() << "soak seed " << seed << " failed at step " << step << ":\n"
             << report << "what led there (PHONE: the sample phone of that seed):\n"
             << history << "log of the first run:\n"
             << first.out << first.err << "\nlog of the second run:\n"
             << second.out << second.err;
    }
    last = options;
    last_path_of_key = expected.path_of_key;
  }
  std::cout << "soak: seed " << seed << ", " << steps << " steps passed\n" << tally.text() << std::endl;
}

}  // namespace
}  // namespace ae::test
