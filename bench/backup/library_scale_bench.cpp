// A heavy user's library at two sizes, so that growth shows: for each, samplelib writes the phone
// (an album per 150 items, two memberships per item), devsim serves it, and the command line runs
// a first backup, a rerun, a fast rescan and --verify, each in a process of its own. Prints each
// run's peak resident memory and its time per item (the faster of two runs), against the bare
// client read loop writing the same files (the least a first backup must do) measured alongside.
// Given another build of album_export (an earlier version, say), runs it beside this one on the
// same phone, each into a folder of its own, and prints the ratios of the two.
//
// usage: library_scale_bench [small items] [large items] [other album_export]   (default 30000 300000)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bare_read.h"
#include "bench/support/bench_support.h"
#include "tests/cli/program_copy.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

constexpr double KIB = 1024.0;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct Run {
  const char* name;
  std::vector<std::string> args;
};

// One build of the command line, with its own application data folder and output folder.
struct Program {
  std::string label;
  fs::path path, out;
};

void measure(std::int64_t items, const std::vector<Program>& programs, const fs::path& dir) {
  samplelib::Options options;
  options.items = items;
  options.albums = std::max<std::int64_t>(200, items / 150);
  options.folders = options.albums / 10;
  options.memberships = 2 * items;
  options.min_size = 512;
  options.max_size = 2048;
  const fs::path phone = dir / ("phone" + std::to_string(items));
  const samplelib::Summary summary = samplelib::write_sample_phone(phone, options);
  ae::test::Devsim devsim({ae::test::trusted_phone(phone)});
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(phone / "DCIM"))
    if (e.is_regular_file()) paths.push_back(fs::relative(e.path(), phone).generic_string());

  const std::vector<Run> runs = {{"first backup", {}},
                                 {"rerun", {}},
                                 {"fast rescan", {"--fast-rescan"}},
                                 {"verify", {"--verify"}}};
  std::printf("%lld items (%lld files, %lld albums, %lld memberships)\n", static_cast<long long>(summary.items),
              static_cast<long long>(summary.files_written), static_cast<long long>(options.albums),
              static_cast<long long>(options.memberships));
  ae::bench::bare_read(devsim.udid(), paths);  // a warm page cache for the first backup
  ::sync();
  const auto bare = ae::bench::run_in_child([&] { ae::bench::bare_read(devsim.udid(), paths, dir / "plain"); });
  fs::remove_all(dir / "plain");
  const double n = static_cast<double>(summary.items);
  std::printf("  %-22s %6.1f µs per item\n", "bare loop writing", bare.seconds / n * 1e6);
  // Each run twice per build, in the order A B B A (A alone without another build), so that what
  // one run leaves in the page cache and the write-back weighs on both alike; the faster of the
  // two counts. A first backup starts each time from an empty folder and no database copy.
  std::vector<std::size_t> order = {0, 0};
  if (programs.size() == 2) order = {0, 1, 1, 0};
  for (const Run& run : runs) {
    std::vector<ae::bench::Timing> timings(programs.size());
    std::vector<bool> timed(programs.size(), false);
    for (const std::size_t i : order) {
      const Program& program = programs[i];
      if (&run == &runs.front()) {
        fs::remove_all(program.out);
        fs::remove_all(program.path.parent_path() / "_photos_db");
      }
      std::string command = quoted(program.path) + " --out " + quoted(program.out);
      for (const std::string& arg : run.args) command += " " + arg;
      ::sync();
      const auto t = ae::bench::run_command(command);
      if (!timed[i] || t.seconds < timings[i].seconds) timings[i] = t;
      timed[i] = true;
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const auto& t = timings[i];
      std::printf("  %-22s peak %7.1f MiB, %5.2f KiB per item; %6.1f µs per item (%.1f s)\n",
                  (std::string(run.name) + programs[i].label).c_str(), static_cast<double>(t.peak_rss_kib) / KIB,
                  static_cast<double>(t.peak_rss_kib) / n, t.seconds / n * 1e6, t.seconds);
    }
    if (timings.size() == 2)
      std::printf("  %-22s memory %.2f, time %.2f\n", "ratio this / other", static_cast<double>(timings[0].peak_rss_kib) /
                  static_cast<double>(timings[1].peak_rss_kib), timings[0].seconds / timings[1].seconds);
    if (&run == &runs.front())
      std::printf("  %-22s %.2f\n", "ratio to the bare loop", timings[0].seconds / bare.seconds);
  }
  for (const Program& program : programs) fs::remove_all(program.out);
  fs::remove_all(phone);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::int64_t small = argc > 1 ? std::atoll(argv[1]) : 30000;
    const std::int64_t large = argc > 2 ? std::atoll(argv[2]) : 300000;
    std::printf("peak resident memory and time per item (target at most 0.6 KiB per item at %lld items)\n",
                static_cast<long long>(large));
    ae::test::ProgramCopy program;
    const ae::test::TempDir& dir = program.dir();
    std::vector<Program> programs = {{"", program.app() / fs::path(ALBUM_EXPORT_PATH).filename(), dir / "out"}};
    if (argc > 3) {
      fs::create_directories(dir / "other");
      programs.push_back({" (other)", dir / "other" / fs::path(argv[3]).filename(), dir / "other_out"});
      fs::copy_file(argv[3], programs.back().path);
    }
    for (const std::int64_t items : {small, large}) measure(items, programs, dir.path());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "library_scale_bench: %s\n", e.what());
    return 1;
  }
}
