// How the backup finds out which of the files that the library names outside DCIM are on the
// phone, at the least cost in phone requests, on an iCloud-style phone (a third of the items in
// PhotoData/CPLAssets/group<N>, their Live Photo movies beside them):
//   walk   the engine's listing: each folder that the library names is listed (one request) and
//          each of its entries stat'ed (one request each), which finds the movies beside the
//          photos without a guess;
//   stat   one stat request per named file, plus one per name its movie may have (".MOV", ".mov",
//          "_3.mov") for every photo that may have one, as a stat-based listing must ask without
//          knowing which photos are Live Photos;
//   stat+  the same, asking for movies only for the items that the library lists as Live Photos
//          (the stat approach at its best; a library that classifies a Live Photo wrongly would
//          lose its movie).
// DCIM is walked whole by every variant and left out of the counts. Prints requests (counted by
// the simulated phone) and times, medians of the runs, all in the same run.
//
// usage: listing_choice_bench [items] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/backup/placed_name.h"
#include "engine/device/device_session.h"
#include "engine/download/phone_listing.h"
#include "engine/frame/channels.h"
#include "engine/library/asset_trees.h"
#include "engine/library/parse_albums.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

using Steady = std::chrono::steady_clock;

struct Measured {
  double seconds = 0;
  std::uint64_t requests = 0;  // ReadDir and GetFileInfo requests the phone answered
  std::size_t found = 0;       // files outside DCIM found on the phone
};

template <class Work>
Measured measure(ae::test::Devsim& devsim, Work work) {
  const auto count = [&] { return devsim.counter("afc.ReadDir") + devsim.counter("afc.GetFileInfo"); };
  const auto before = count();
  const auto start = Steady::now();
  Measured m;
  m.found = work();
  m.seconds = std::chrono::duration<double>(Steady::now() - start).count();
  m.requests = count() - before;
  return m;
}

Measured median(std::vector<Measured> runs) {
  std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

bool present(ae::AfcClient& afc, const std::string& path) {
  try {
    afc.stat(path);
    return true;
  } catch (const ae::DeviceError& e) {
    if (e.fault() == ae::DeviceFault::not_found) return false;
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    samplelib::Options options;
    options.items = argc > 1 ? std::atoll(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    options.albums = 30;
    options.icloud_fraction = 1.0 / 3;
    options.min_size = options.max_size = 64;
    ae::test::TempDir dir;
    const samplelib::Summary summary = samplelib::write_sample_phone(dir / "phone", options);
    ae::test::Devsim devsim({ae::test::trusted_phone(dir / "phone")});
    ae::set_logger([](const std::string&, const std::string&) {});
    const ae::AlbumIndex index = ae::parse_albums(dir / "phone" / "PhotoData" / "Photos.sqlite");
    const std::vector<std::string> outside = ae::folders_outside_dcim(index.all_files);
    std::vector<const std::string*> named;
    for (const std::string& item : index.all_files)
      if (!item.starts_with("DCIM/")) named.push_back(&item);
    const auto live_photo = [&](const std::string& item) {
      const auto types = index.media.find(item);
      return types != index.media.end() && std::ranges::find(types->second, "Live Photos") != types->second.end();
    };
    const auto library = ae::make_imobile_library();
    ae::DeviceSession session(*library);
    session.open();
    ae::AfcClient& afc = session.current();

    const auto stat_each = [&](bool only_live_photos) {
      std::size_t found = 0;
      for (const std::string* item : named) {
        found += present(afc, *item);
        if (only_live_photos && !live_photo(*item)) continue;
        for (const std::string& movie : ae::live_photo_movies(*item))
          if (present(afc, movie)) {
            ++found;
            break;
          }
      }
      return found;
    };
    std::vector<Measured> dcim, walk, stat, stat_live;
    for (int i = 0; i < runs; ++i) {
      dcim.push_back(measure(devsim, [&] { return ae::list_phone_files(afc).size(); }));
      walk.push_back(measure(devsim, [&] { return ae::list_phone_files(afc, outside).size(); }));
      stat.push_back(measure(devsim, [&] { return stat_each(false); }));
      stat_live.push_back(measure(devsim, [&] { return stat_each(true); }));
    }
    const Measured d = median(dcim), w = median(walk), s = median(stat), l = median(stat_live);
    // The walk's figures without its DCIM part, which every variant pays alike.
    const Measured outside_walk{w.seconds - d.seconds, w.requests - d.requests, w.found - d.found};
    std::printf("listing the files outside DCIM: %lld items, %lld in CPLAssets in %zu folders, median of %d runs\n",
                static_cast<long long>(summary.items), static_cast<long long>(summary.icloud_items), outside.size(),
                runs);
    const auto line = [](const char* name, const Measured& m) {
      std::printf("  %-7s %8llu requests %8.3f s  (%zu files found)\n", name,
                  static_cast<unsigned long long>(m.requests), m.seconds, m.found);
    };
    line("walk", outside_walk);
    line("stat", s);
    line("stat+", l);
    std::printf("  requests stat/walk: %.2f, stat+/walk: %.2f\n",
                static_cast<double>(s.requests) / static_cast<double>(outside_walk.requests),
                static_cast<double>(l.requests) / static_cast<double>(outside_walk.requests));
    std::printf("  time     stat/walk: %.2f, stat+/walk: %.2f\n", s.seconds / outside_walk.seconds,
                l.seconds / outside_walk.seconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "listing_choice_bench: %s\n", e.what());
    return 1;
  }
}
