// Fetches a large Photos.sqlite through the simulated phone with pull_one, and reads the same
// file with a bare client loop (4 MiB reads, data dropped) in the same run; prints the
// throughput of each, their ratio, and the fetch's peak memory. A second baseline, the same loop
// writing the file to disk, shows how much of the gap is storing the bytes alone.
//
// usage: db_fetch_bench [megabytes] [runs] [phone bytes per second, 0 for no limit]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bench/support/bare_read.h"
#include "bench/support/bench_support.h"
#include "engine/device/db_fetch.h"
#include "engine/device/device_session.h"
#include "engine/frame/channels.h"
#include "tests/devsim_support/devsim_fixture.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::uint64_t throttle = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  ae::test::TempDir dir;
  const fs::path phone = dir / "phone";
  {
    fs::create_directories(phone / "PhotoData");
    fs::create_directories(phone / "DCIM");
    std::ofstream out(phone / "PhotoData" / "Photos.sqlite", std::ios::binary);
    const std::string block = ae::test::pattern_bytes(1 << 20, 7);
    for (std::uint64_t i = 0; i < megabytes; ++i) out << block;
  }
  ae::test::Devsim devsim({ae::test::trusted_phone(phone)});
  if (throttle > 0) devsim.throttle(throttle);
  const std::string remote = "PhotoData/Photos.sqlite";
  ae::set_logger([](const std::string&, const std::string&) {});

  const auto read_all = [&](const fs::path& write_to = {}) {
    if (ae::bench::bare_read(devsim.udid(), {remote}, write_to) != megabytes << 20) throw std::runtime_error("short read");
  };

  const auto fetch_db = [&] {
    const auto library = ae::make_imobile_library();
    ae::DeviceSession session(*library);
    session.open();
    ae::pull_one(session.current(), remote, dir / "app" / "Photos.sqlite", "Photos database");
  };
  const auto clear_app = [&] {
    fs::remove_all(dir / "app");
    fs::create_directories(dir / "app");
    ::sync();  // each written run starts with no dirty pages of the one before
  };
  const auto timings = ae::bench::alternating_runs({[&] { read_all(); }, [&] { read_all(dir / "app"); }, fetch_db}, runs, clear_app);
  const auto &bare = timings[0], &bare_writing = timings[1], &fetch = timings[2];
  long peak = 0;
  for (const auto& run : fetch) peak = std::max(peak, run.peak_rss_kib);
  const double mb = static_cast<double>(megabytes);
  const double f = mb / ae::bench::median_seconds(fetch), b = mb / ae::bench::median_seconds(bare);
  const double w = mb / ae::bench::median_seconds(bare_writing);
  std::printf("database fetch (pull_one) %.0f MB/s, bare client loop %.0f MB/s, median of %d runs of %llu MB%s\n", f, b,
              runs, static_cast<unsigned long long>(megabytes), throttle ? ", phone throttled" : "");
  std::printf("ratio fetch/bare: %.2f (target at least 0.90)\n", f / b);
  std::printf("bare loop writing the file %.0f MB/s, ratio fetch/bare writing: %.2f\n", w, f / w);
  std::printf("fetch peak memory: %.1f MB\n", static_cast<double>(peak) / 1024.0);
  return 0;
}
