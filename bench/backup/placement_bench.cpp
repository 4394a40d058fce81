// Places a library of 100,000 items (1,000 albums in three levels of folders, 300,000
// memberships) from its cache into album folders, first into an empty output folder and again
// into the complete one, and copies the complete tree with `cp -al` (the same links into the same
// folders) in the same run; prints both ratios and the placement's peak memory. Placement flushes
// each folder it changed once, as a backup that reports success must: the first pass is measured
// again without those flushes, and against `cp -al` followed by one flush of every folder of the
// copy, the least that links surviving a power cut cost.
//
// usage: placement_bench [rounds] [items]   (a smaller library keeps the same proportions)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/support/bench_support.h"
#include "engine/backup/place_asset.h"
#include "engine/frame/channels.h"
#include "engine/frame/random_id.h"
#include "engine/library/parse_albums.h"
#include "engine/platform/paths.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

// What phase 4 of a run does for the album members: one Placement, every member of every album,
// each album's changed folders flushed once its members are placed (unless `flush` is false).
void place_albums(const ae::AlbumIndex& index, const fs::path& cache, const fs::path& out, bool flush = true) {
  ae::PlacedSet placed;
  ae::Placement placement(cache, out, &index.dates, true, &placed);
  for (const auto& [album, members] : index.albums) {
    const fs::path folder = out / ae::platform::from_utf8(album);
    for (const std::string_view rel : members) placement.place_asset(rel, folder);
    if (flush) placement.flush_changed_folders();
  }
  if (placed.empty()) throw std::runtime_error("nothing placed");
}

void flush_every_folder(const fs::path& root) {
  const auto flush = [](const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + folder.string());
    ::close(fd);
  };
  flush(root);
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory() && !e.is_symlink()) flush(e.path());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::int64_t items = argc > 2 ? std::atoll(argv[2]) : 100000;
  const fs::path dir = fs::temp_directory_path() / ("placement_bench_" + ae::random_uuid_hex());
  const fs::path phone = dir / "phone", complete = dir / "complete", fresh = dir / "fresh", copy = dir / "copy";
  ae::bench::run_in_child([&] {
    samplelib::Options options;
    options.items = items;
    options.albums = std::max<std::int64_t>(items / 100, samplelib::feature_album_count());
    options.folders = std::max<std::int64_t>(items / 1000, samplelib::feature_folder_count());
    options.depth = 3;
    options.memberships = 3 * items;
    options.min_size = options.max_size = 64;  // placement costs the same whatever the size
    samplelib::write_sample_phone(phone, options);
  });
  ae::set_logger([](const std::string&, const std::string&) {});
  const ae::AlbumIndex index = ae::parse_albums(phone / "PhotoData" / "Photos.sqlite");
  ae::bench::run_in_child([&] { place_albums(index, phone, complete); });

  const auto first = [&] { place_albums(index, phone, fresh); };
  const auto second = [&] { place_albums(index, phone, complete); };
  const auto unflushed = [&] { place_albums(index, phone, fresh, false); };
  const std::string cp = "cp -al '" + complete.string() + "' '" + copy.string() + "'";
  const auto baseline = [&] {
    if (std::system(cp.c_str()) != 0) throw std::runtime_error("cp -al failed");
  };
  const auto flushed_baseline = [&] {
    baseline();
    flush_every_folder(copy);
  };
  const auto timings = ae::bench::alternating_runs({first, second, baseline, unflushed, flushed_baseline}, rounds, [&] {
    fs::remove_all(fresh);
    fs::remove_all(copy);
    ::sync();
  });
  long peak = 0;
  for (const auto& runs : {timings[0], timings[1]})
    for (const ae::bench::Timing& t : runs) peak = std::max(peak, t.peak_rss_kib);

  const double f = ae::bench::median_seconds(timings[0]), s = ae::bench::median_seconds(timings[1]);
  const double c = ae::bench::median_seconds(timings[2]);
  const double u = ae::bench::median_seconds(timings[3]), cf = ae::bench::median_seconds(timings[4]);
  std::printf("first pass  median %.3f s wall, %.3f s cpu over %d rounds\n", f,
              ae::bench::median_cpu_seconds(timings[0]), rounds);
  std::printf("second pass median %.3f s wall, %.3f s cpu\n", s, ae::bench::median_cpu_seconds(timings[1]));
  std::printf("cp -al      median %.3f s wall\n", c);
  std::printf("first pass without the folder flushes median %.3f s wall\n", u);
  std::printf("cp -al and a flush of every folder    median %.3f s wall\n", cf);
  std::printf("ratio first pass / cp -al: %.2f (target at most 3.0)\n", f / c);
  std::printf("ratio second pass / cp -al: %.2f (target at most 2.0)\n", s / c);
  std::printf("ratio first pass / cp -al and a flush of every folder: %.2f\n", f / cf);
  std::printf("cost of the folder flushes: first pass / first pass without them: %.2f\n", f / u);
  std::printf("placement peak memory: %.1f MB (target under 300 MB)\n", static_cast<double>(peak) / 1024.0);
  fs::remove_all(dir);
  return 0;
}
