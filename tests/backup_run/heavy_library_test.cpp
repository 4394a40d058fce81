// A heavy user's library end to end, 20,000 items in 150 albums: a first backup, a rerun, a fast
// rescan and a verify, each whole, with the peak memory per item printed. The ceiling is generous
// (four times what a backup should need), so that it fails on a leak or a step that grows with the
// square of the library, not on a figure.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/backup_run/backup_fixture.h"

namespace ae::test {
namespace {

constexpr double CEILING_KIB_PER_ITEM = 2.4;

class HeavyLibrary : public BackupRunTest {};

TEST_F(HeavyLibrary, BacksUpReRunsAndVerifiesWithinItsMemory) {
  samplelib::Options options;
  options.items = 20000;
  options.albums = 150;
  options.folders = 15;
  options.memberships = 2 * options.items;
  options.min_size = 64;
  options.max_size = 256;
  start_phone(options);
  const double items = static_cast<double>(summary_.items);

  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* told;
  } runs[] = {
      {"first backup", {}, "\n✅ Done  → "},
      {"rerun", {}, "   0 new downloads"},
      {"fast rescan", {"--fast-rescan"}, "   0 new downloads"},
      {"verify", {"--verify"}, "\n✅ The backup is intact ("},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const auto r = backup(run.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(run.told), std::string::npos) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    ASSERT_GT(r.peak_kib, 0);
    const double per_item = static_cast<double>(r.peak_kib) / items;
    std::printf("   %s of %.0f items: peak %.2f KiB per item (ceiling %.1f)\n", run.name, items, per_item,
                CEILING_KIB_PER_ITEM);
    EXPECT_LE(per_item, CEILING_KIB_PER_ITEM);
  }
}

}  // namespace
}  // namespace ae::test
