// A second pass over a complete cache of an iCloud-style phone (a third of the items in
// PhotoData/CPLAssets): the listing in full mode (one stat request per entry) and in fast mode
// (cached files answered from the cache), then the download pass, which finds every file complete.
// Prints the phone's request counts (counted by the simulated phone) and the times.
//
// usage: rescan_bench [items] [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/device/device_session.h"
#include "engine/download/download_pass.h"
#include "engine/download/phone_listing.h"
#include "engine/frame/channels.h"
#include "engine/library/asset_trees.h"
#include "engine/library/parse_albums.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

using Steady = std::chrono::steady_clock;

// One timed run: the phone's counters as differences over that run, and `entries` as whatever
// number the work returned.
struct Measured {
  double seconds = 0;
  std::uint64_t stats = 0;  // GetFileInfo requests the phone answered
  std::uint64_t opens = 0;  // FileRefOpen requests
  std::size_t entries = 0;
};

template <class Work>
Measured measure(ae::test::Devsim& devsim, Work work) {
  // The phone's counters keep running across runs, so a run's requests are the difference between
  // two readings: 500 before and 620 after give 120.
  const auto stats = devsim.counter("afc.GetFileInfo"), opens = devsim.counter("afc.FileRefOpen");
  const auto start = Steady::now();
  Measured m;
  m.entries = work();
  // The clock is read before the counters are asked again, so that asking them does not count as
  // work time.
  m.seconds = std::chrono::duration<double>(Steady::now() - start).count();
  m.stats = devsim.counter("afc.GetFileInfo") - stats;
  m.opens = devsim.counter("afc.FileRefOpen") - opens;
  return m;
}

// Picks a whole run by its time, so the counts printed beside a time come from that same run. With
// an even number it takes the upper of the middle two: index 2 of 4.
Measured median(std::vector<Measured> runs) {
  std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  try {
    samplelib::Options options;
    options.items = argc > 1 ? std::atoll(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    options.albums = 30;
    options.cloud_only_fraction = 0;
    options.icloud_fraction = 1.0 / 3;
    ae::test::TempDir dir;
    const samplelib::Summary summary = samplelib::write_sample_phone(dir / "phone", options);
    ae::test::Devsim devsim({ae::test::trusted_phone(dir / "phone")});
    ae::set_logger([](const std::string&, const std::string&) {});
    const auto library = ae::make_imobile_library();
    ae::DeviceSession session(*library);
    session.open();
    const fs::path out = dir / "out", cache = out / "_cache_DCIM";
    fs::create_directories(out);
    // Read straight from the sample's database file on the local disk, outside every measured
    // section, so it adds nothing to the phone's counts.
    const std::vector<std::string> outside = ae::folders_outside_dcim(ae::parse_albums(dir / "phone" / "PhotoData" / "Photos.sqlite").all_files);

    // First run: the whole listing and every file into the cache.
    const auto files = ae::list_phone_files(session.current(), outside);
    // The fast listings and later passes below depend on this filled cache; any result but 0 ends
    // the benchmark.
    if (ae::download_pass(session.current(), cache, files, out) != 0) throw std::runtime_error("first pass failed");

    // Each round runs all three kinds once, so a machine that slows down midway affects them
    // alike.
    std::vector<Measured> full, fast, pass;
    for (int i = 0; i < runs; ++i) {
      full.push_back(measure(devsim, [&] { return ae::list_phone_files(session.current(), outside).size(); }));
      // Passing the cache folder is what selects fast mode; the arguments are otherwise those of
      // the full listing.
      fast.push_back(measure(devsim, [&] { return ae::list_phone_files(session.current(), outside, cache).size(); }));
      // Works from the first run's list, so no listing time is included; the entry count is just
      // that list's length.
      pass.push_back(measure(devsim, [&] {
        if (ae::download_pass(session.current(), cache, files, out) != 0) throw std::runtime_error("second pass failed");
        return files.size();
      }));
    }
    const Measured f = median(full), q = median(fast), p = median(pass);
    // The iterator does not yield DCIM itself, so this counts only the folders below it.
    std::size_t folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "phone" / "DCIM"))
      if (entry.is_directory()) ++folders;
    std::printf("second pass over a complete cache: %zu files in %zu DCIM folders and %zu folders outside DCIM "
                "(%lld items, %lld in CPLAssets), median of %d runs\n",
                files.size(), folders, outside.size(), static_cast<long long>(summary.items),
                static_cast<long long>(summary.icloud_items), runs);
    std::printf("  full listing:   %7.3f s, %6llu stat requests\n", f.seconds, static_cast<unsigned long long>(f.stats));
    // Takes one stat request per DCIM folder as given and shows the rest: 15 requests with 12
    // folders print 3. The counts are unsigned, so without the test 10 requests with 12 folders
    // would wrap to a huge number instead of printing 0.
    std::printf("  fast listing:   %7.3f s, %6llu stat requests (%llu for cached files)\n", q.seconds,
                static_cast<unsigned long long>(q.stats),
                static_cast<unsigned long long>(q.stats > folders ? q.stats - folders : 0));
    std::printf("  ratio fast/full time: %.3f\n", q.seconds / f.seconds);
    std::printf("  download pass:  %7.3f s, %6llu files opened\n", p.seconds, static_cast<unsigned long long>(p.opens));
    // Compared after printing, so the figures are still shown when the lengths differ; the exit
    // status is then 1.
    if (f.entries != q.entries) throw std::runtime_error("the two listings differ in length");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rescan_bench: %s\n", e.what());
    return 1;
  }
}
