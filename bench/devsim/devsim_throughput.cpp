// Read throughput of a bare client loop through devsim, against `cat` of the same files in the
// same run, printed as a ratio. The ceiling that download benchmarks are held against.
//
//   devsim_throughput [TOTAL_BYTES]   (suffix K, M or G; default 1G, or DEVSIM_BENCH_BYTES)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bare_read.h"
#include "tests/devsim_support/devsim_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// With blocks of 4 MiB, a full file takes 16 writes, and the default total of 1G gives 16 files.
constexpr uint64_t FILE_BYTES = 64ull << 20;
constexpr uint32_t BLOCK = 4u << 20;
constexpr int ROUNDS = 3;

// `stoull` stops at the first character that is not a digit and leaves its index in `used`, so the
// rest of the text is the suffix: "64M" gives 64, then 64 << 20 = 67108864 bytes. Text without a
// leading number throws, as does a longer suffix such as "GB".
uint64_t parse_size(const std::string& text) {
  size_t used = 0;
  uint64_t n = std::stoull(text, &used);
  const std::string suffix = text.substr(used);
  if (suffix == "K" || suffix == "k") n <<= 10;
  else if (suffix == "M" || suffix == "m") n <<= 20;
  else if (suffix == "G" || suffix == "g") n <<= 30;
  else if (!suffix.empty()) throw std::invalid_argument("size suffix must be K, M or G: " + text);
  return n;
}

// Files of FILE_BYTES (the last one shorter) under DCIM/100APPLE; returns their device paths.
std::vector<std::string> write_files(const fs::path& root, uint64_t total) {
  const fs::path dir = root / "DCIM" / "100APPLE";
  fs::create_directories(dir);
  const std::string block = ae::test::pattern_bytes(BLOCK, 42);
  std::vector<std::string> paths;
  for (uint64_t done = 0, i = 0; done < total; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "BENCH_%04llu.MOV", static_cast<unsigned long long>(i));
    std::ofstream f(dir / name, std::ios::binary);
    // The last file takes what is left, so `done` ends exactly at `total`: 100 MiB become one file
    // of 64 MiB and one of 36.
    const uint64_t size = std::min(FILE_BYTES, total - done);
    for (uint64_t w = 0; w < size; w += BLOCK) f.write(block.data(), static_cast<std::streamsize>(std::min<uint64_t>(BLOCK, size - w)));
    // A stream that failed to open or to write stays failed, so one check after the loop covers
    // both.
    if (!f) throw std::runtime_error("cannot write the benchmark files");
    paths.push_back(std::string("DCIM/100APPLE/") + name);
    done += size;
  }
  return paths;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The shell expands the pattern, so its start-up counts in the measured time.
double time_cat(const fs::path& root) {
  const std::string command = "cat " + (root / "DCIM/100APPLE").string() + "/*.MOV > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cat failed");
  return seconds_since(start);
}

double time_client(const std::string& udid, const std::vector<std::string>& paths, uint64_t expected) {
  const auto start = Clock::now();
  const uint64_t total = ae::bench::bare_read(udid, paths);
  const double elapsed = seconds_since(start);
  // A short read would pass for a fast one, so a wrong byte count ends the benchmark instead of
  // yielding a time.
  if (total != expected) throw std::runtime_error("read " + std::to_string(total) + " bytes, expected " + std::to_string(expected));
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const char* env = std::getenv("DEVSIM_BENCH_BYTES");
    // The argument wins over the environment variable, which wins over the default.
    const uint64_t total = parse_size(argc > 1 ? argv[1] : env ? env : "1G");
    ae::test::TempDir dir;
    const std::vector<std::string> paths = write_files(dir / "phone", total);
    // Declared after `dir`, so the simulator is destroyed before the folder it serves.
    ae::test::Devsim sim({ae::test::trusted_phone(dir / "phone")});

    time_cat(dir / "phone");  // both sides read from a warm page cache
    double cat_best = 1e30, client_best = 1e30;
    // The two sides take turns, so that a slow spell of the machine weighs on both.
    for (int round = 0; round < ROUNDS; ++round) {
      cat_best = std::min(cat_best, time_cat(dir / "phone"));
      client_best = std::min(client_best, time_client(sim.udid(), paths, total));
    }
    const double gb = static_cast<double>(total) / 1e9;
    std::printf("devsim read throughput, %zu files, %.3f GB, best of %d, 4 MiB reads\n", paths.size(), gb, ROUNDS);
    std::printf("  cat:                 %8.2f GB/s\n", gb / cat_best);
    std::printf("  client via devsim:   %8.2f GB/s\n", gb / client_best);
    // Both sides read the same bytes, so the inverse ratio of times is the ratio of throughputs: 1
    // s for cat against 2 s for the client prints 0.50.
    std::printf("  ratio devsim/cat:    %8.2f\n", cat_best / client_best);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devsim_throughput: %s\n", e.what());
    return 1;
  }
}
