// The download pass (download_pass) of 2,000 files through the simulated phone into an empty cache,
// against a bare client loop that reads the same files (4 MiB reads, data dropped) in the same
// run; prints the throughput of each, their ratio, and the pass's peak memory. A second baseline,
// the same loop writing each file to disk, shows how much of the gap is the disk writes alone. The
// third is the fair one for a pass whose every file survives a power cut: the loop that also
// writes each file under a temporary name, flushes it, renames it and flushes its folder before it
// reads the next; the pass does as much, with the flushes overlapping its next transfers.
//
// Most files are photo-sized, a few are large videos, so that memory shows it does not grow with
// the file size. The phone is laid out twice: every file in DCIM, and as iCloud Photos keeps a
// phone set up from iCloud, a third of the files in PhotoData/CPLAssets/group<N> under UUIDs.
//
// usage: download_pass_bench [files] [total megabytes] [runs] [destination folder]
// (the destination defaults to the temporary folder; a tmpfs such as /dev/shm takes the disk out)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bench/support/bare_read.h"
#include "bench/support/bench_support.h"
#include "engine/device/device_session.h"
#include "engine/download/download_pass.h"
#include "engine/frame/channels.h"
#include "tests/devsim_support/devsim_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MIB = 1048576;
constexpr int VIDEOS = 8;

enum class Layout { dcim, icloud };

// `count` files of `total` bytes in all under DCIM/1xxAPPLE (with the iCloud layout every third
// one under PhotoData/CPLAssets/group<N>): VIDEOS large ones holding a quarter of the bytes, the
// rest between a half and one and a half times the mean of what is left.
std::vector<ae::RemoteFile> write_phone(const fs::path& root, std::size_t count, std::uint64_t total, Layout layout) {
  const std::string block = ae::test::pattern_bytes(4 * MIB, 11);
  const std::uint64_t video_bytes = total / 4 / VIDEOS;
  const std::uint64_t photo_mean = (total - video_bytes * VIDEOS) / (count - VIDEOS);
  std::vector<ae::RemoteFile> files;
  std::uint64_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t size = i % (count / VIDEOS) == 0 ? video_bytes : photo_mean / 2 + (i * 7919 % 1000) * photo_mean / 1000;
    if (i + 1 == count) size = total > written ? total - written : 1;
    char name[96];
    const char* ext = size >= 20 * MIB ? "MOV" : "HEIC";
    if (layout == Layout::icloud && i % 3 == 1)
      std::snprintf(name, sizeof name, "PhotoData/CPLAssets/group%zu/%08zX-0D4E-4F55-9C1B-2F3B4A5C6D7E.%s", i % 400,
                    i * 2654435761u % 4294967296u, ext);
    else
      std::snprintf(name, sizeof name, "DCIM/%zuAPPLE/IMG_%05zu.%s", 100 + i / 1000, i, ext);
    fs::create_directories((root / name).parent_path());
    std::ofstream out(root / name, std::ios::binary);
    // Each file starts at another place of the block, so that no two are alike.
    const std::uint64_t step = block.size() - 97;
    for (std::uint64_t w = 0; w < size; w += step)
      out.write(block.data() + (i % 97), static_cast<std::streamsize>(std::min(step, size - w)));
    if (!out) throw std::runtime_error("cannot write the phone's files");
    files.push_back({name, size});
    written += size;
  }
  return files;
}

void pass(const std::vector<ae::RemoteFile>& files, const fs::path& out) {
  const auto library = ae::make_imobile_library();
  ae::DeviceSession session(*library);
  session.open();
  const std::size_t failed = ae::download_pass(
      session.current(), out / "_cache_DCIM", files, out, [&]() -> ae::AfcClient& { return session.reconnect(); },
      [&] { session.close_dead(); });
  if (failed != 0) throw std::runtime_error(std::to_string(failed) + " files failed");
}

// Writes the phone in the layout, then times the pass and the three baselines over it.
void bench_layout(Layout layout, std::size_t count, std::uint64_t megabytes, int runs, const char* destination) {
  ae::test::TempDir dir;
  const fs::path dest =
      destination ? fs::path(destination) / ("download_pass_bench." + std::to_string(getpid())) : dir / "dest";
  const std::vector<ae::RemoteFile> files = write_phone(dir / "phone", count, megabytes * MIB, layout);
  ae::test::Devsim devsim({ae::test::trusted_phone(dir / "phone")});

  std::vector<std::string> paths;
  std::uint64_t bytes = 0;
  for (const ae::RemoteFile& f : files) {
    paths.push_back(f.path);
    bytes += f.size;
  }
  const auto read_all = [&](const fs::path& write_to = {}, ae::bench::Writes writes = ae::bench::Writes::plain) {
    if (ae::bench::bare_read(devsim.udid(), paths, write_to, writes) != bytes) throw std::runtime_error("short read");
  };

  read_all();  // every run reads a warm page cache
  const auto clear_dest = [&] {
    fs::remove_all(dest);
    fs::create_directories(dest / "out");
    ::sync();  // each written run starts with no dirty pages of the one before
  };
  const auto timings = ae::bench::alternating_runs(
      {[&] { read_all(); }, [&] { read_all(dest / "plain"); }, [&] { pass(files, dest / "out"); },
       [&] { read_all(dest / "flushed", ae::bench::Writes::flushed); }},
      runs, clear_dest);
  const auto &bare = timings[0], &bare_writing = timings[1], &pulls = timings[2], &bare_flushing = timings[3];
  long peak = 0;
  for (const auto& run : pulls) peak = std::max(peak, run.peak_rss_kib);
  fs::remove_all(dest);
  const double mb = static_cast<double>(megabytes);
  const double p = mb / ae::bench::median_seconds(pulls), b = mb / ae::bench::median_seconds(bare);
  const double w = mb / ae::bench::median_seconds(bare_writing);
  const double f = mb / ae::bench::median_seconds(bare_flushing);
  std::printf("download pass, %s: %zu files, %llu MiB (%d videos of %llu MiB), median of %d runs, into %s\n",
              layout == Layout::dcim ? "all in DCIM" : "a third in PhotoData/CPLAssets", files.size(),
              static_cast<unsigned long long>(megabytes), VIDEOS,
              static_cast<unsigned long long>(files.front().size / MIB), runs, dest.parent_path().c_str());
  std::printf("  download_pass into an empty cache: %8.0f MiB/s\n", p);
  std::printf("  bare client read loop:         %8.0f MiB/s\n", b);
  std::printf("  ratio pass/bare:               %8.2f (target at least 0.90)\n", p / b);
  std::printf("  bare loop writing the files:   %8.0f MiB/s\n", w);
  std::printf("  ratio pass/bare writing:       %8.2f\n", p / w);
  std::printf("  bare loop flushing each file:  %8.0f MiB/s\n", f);
  std::printf("  ratio pass/bare flushing:      %8.2f (the fair baseline: the pass flushes each file too)\n", p / f);
  std::printf("  processor time pass/bare/bare writing/bare flushing: %.2f / %.2f / %.2f / %.2f s\n",
              ae::bench::median_cpu_seconds(pulls), ae::bench::median_cpu_seconds(bare),
              ae::bench::median_cpu_seconds(bare_writing), ae::bench::median_cpu_seconds(bare_flushing));
  std::printf("  pass peak memory:              %8.1f MB (target under 64)\n", static_cast<double>(peak) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000;
    const std::uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2048;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    if (count <= VIDEOS) throw std::invalid_argument("need more files than videos");
    ae::set_logger([](const std::string&, const std::string&) {});
    for (const Layout layout : {Layout::dcim, Layout::icloud})
      bench_layout(layout, count, megabytes, runs, argc > 4 ? argv[4] : nullptr);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "download_pass_bench: %s\n", e.what());
    return 1;
  }
}
