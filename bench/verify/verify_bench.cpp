// --verify over a real backup of a simulated phone whose files add up to a few gigabytes, against
// cat reading every cached file and xxhsum -H2 hashing them, alternating in the same run; prints
// the throughput of each and the ratios. Reading every byte from the disk is the whole of a
// verify's work, so verify and cat should be close.
//
// With "cold" (the default when run as root) the page cache is dropped before every run, so all
// read from the disk; with "warm" all read what the page cache holds. cat then leaves out what a
// verify cannot: hashing every byte. xxhsum -H2 (XXH3-128, the verify's hash, on one thread that
// reads and hashes in turn; -q leaves out its progress line) is the least that a correct verify
// does, and the fair baseline there.
//
// usage: verify_bench [megabytes] [runs] [cold|warm]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "tests/cli/program_copy.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MIB = 1048576;
constexpr std::int64_t ITEMS = 200;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void drop_page_cache() {
  ::sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n";
  if (!(drop << std::flush)) throw std::runtime_error("cannot drop the page cache (needs root)");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2048;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const bool cold = argc > 3 ? std::string(argv[3]) == "cold" : geteuid() == 0;

    // Photos and videos of about the same size each, so that the backup's files add up to the
    // size asked for (Live Photo movies come on top).
    samplelib::Options options;
    options.items = ITEMS;
    options.albums = 30;
    options.folders = 6;
    options.cloud_only_fraction = 0;
    options.min_size = megabytes * MIB / ITEMS * 3 / 4;
    options.max_size = megabytes * MIB / ITEMS * 5 / 4;
    ae::test::ProgramCopy program;
    const ae::test::TempDir& dir = program.dir();
    samplelib::write_sample_phone(dir / "phone", options);
    ae::test::Devsim devsim({ae::test::trusted_phone(dir / "phone")});
    const fs::path out = dir / "out";
    const auto backup = program.run({"--out", out.string()});
    if (backup.status != 0) throw std::runtime_error("the backup failed: " + backup.err);

    std::string files_list;
    std::uint64_t bytes = 0;
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out / "_cache_DCIM" / "DCIM")) {
      if (!e.is_regular_file()) continue;
      files_list += " " + quoted(e.path());
      bytes += e.file_size();
      ++files;
    }
    const std::string verify = quoted(dir / "app" / fs::path(ALBUM_EXPORT_PATH).filename()) + " --out " + quoted(out) +
                               " --verify";
    const std::string cat = "cat" + files_list, xxhsum = "xxhsum -q -H2" + files_list;
    // Each run in a child of its own, which runs the command and fails with it.
    const auto timed = [](const std::string& command) { return [command] { ae::bench::run_command(command); }; };
    if (!cold) ae::bench::run_command(cat);  // every run reads a warm page cache
    const auto timings = ae::bench::alternating_runs({timed(verify), timed(cat), timed(xxhsum)}, runs, [&] {
      if (cold) drop_page_cache();
    });
    const double mb = static_cast<double>(bytes) / static_cast<double>(MIB);
    const auto rate = [&](const std::vector<ae::bench::Timing>& t) { return mb / ae::bench::median_seconds(t); };
    const double v = rate(timings[0]), c = rate(timings[1]), x = rate(timings[2]);
    std::printf("verify: %zu cached files, %.0f MiB, median of %d runs, page cache %s before each run\n", files, mb,
                runs, cold ? "dropped" : "warm");
    std::printf("  album_export --verify:  %8.0f MiB/s\n", v);
    std::printf("  cat of the same files:  %8.0f MiB/s\n", c);
    std::printf("  xxhsum -H2 of them:     %8.0f MiB/s\n", x);
    std::printf("  ratio verify/cat:       %8.2f (target at least 0.90)\n", v / c);
    std::printf("  ratio verify/xxhsum:    %8.2f\n", v / x);
    std::printf("  processor time verify/cat/xxhsum: %.2f / %.2f / %.2f s\n", ae::bench::median_cpu_seconds(timings[0]),
                ae::bench::median_cpu_seconds(timings[1]), ae::bench::median_cpu_seconds(timings[2]));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "verify_bench: %s\n", e.what());
    return 1;
  }
}
