// Backups of a simulated phone through the command line, as a user runs them:
// - a second backup over a complete cache with --fast-rescan, against the placement-only pass
//   (--skip-pull) of the same library, alternating in the same run; with the phone's stat requests
//   for cached files, which the fast listing should not need at all;
// - the first backup into an empty folder, against the bare client read loop writing the same files.
//
// usage: rerun_bench [items] [runs]
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <stdexcept>
#include <vector>

#include "bench/support/bare_read.h"
#include "bench/support/bench_support.h"
#include "tests/cli/program_copy.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

void backup(const ae::test::ProgramCopy& program, const fs::path& out, std::vector<std::string> extra) {
  std::vector<std::string> args = {"--out", out.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = program.run(args);
  if (r.status != 0) throw std::runtime_error("album_export failed: " + r.err);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    samplelib::Options options;
    options.items = argc > 1 ? std::atoll(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    options.albums = 200;
    options.folders = 30;
    options.cloud_only_fraction = 0;
    ae::test::ProgramCopy program;
    const ae::test::TempDir& dir = program.dir();
    const samplelib::Summary summary = samplelib::write_sample_phone(dir / "phone", options);
    ae::test::Devsim devsim({ae::test::trusted_phone(dir / "phone")});

    std::vector<std::string> paths;
    std::size_t folders = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir / "phone" / "DCIM")) {
      if (e.is_directory()) ++folders;
      else paths.push_back(fs::relative(e.path(), dir / "phone").generic_string());
    }
    const fs::path out = dir / "out";
    const auto fresh = [&] {
      fs::remove_all(out);
      fs::remove_all(dir / "plain");
      fs::remove_all(program.app() / "_photos_db");
      ::sync();
    };
    // First backups into an empty folder, against the bare loop reading and writing the files.
    ae::bench::bare_read(devsim.udid(), paths);  // a warm page cache for every run
    const auto first = ae::bench::alternating_runs(
        {[&] { backup(program, out, {}); }, [&] { ae::bench::bare_read(devsim.udid(), paths, dir / "plain"); }}, runs,
        fresh);
    backup(program, out, {});

    // Second backups over the complete cache; the phone's requests are counted in one more run of
    // each here (the timed runs happen in child processes).
    const auto stat_requests = [&](const std::vector<std::string>& extra) {
      const auto before = devsim.counter("afc.GetFileInfo");
      backup(program, out, extra);
      return devsim.counter("afc.GetFileInfo") - before;
    };
    const std::uint64_t fast_stats = stat_requests({"--fast-rescan"}), skip_stats = stat_requests({"--skip-pull"});
    const auto second = ae::bench::alternating_runs(
        {[&] { backup(program, out, {"--fast-rescan"}); }, [&] { backup(program, out, {"--skip-pull"}); }}, runs, [] {});
    const double rerun = ae::bench::median_seconds(second[0]), placement = ae::bench::median_seconds(second[1]);
    const double mib = static_cast<double>(summary.bytes_written) / 1048576.0;
    const double b = ae::bench::median_seconds(first[0]), w = ae::bench::median_seconds(first[1]);

    std::printf("backups of %lld items (%lld files, %.0f MiB, %zu DCIM folders, %lld albums), median of %d runs\n",
                static_cast<long long>(summary.items), static_cast<long long>(summary.files_written), mib, folders,
                static_cast<long long>(options.albums), runs);
    std::printf("  second backup, --fast-rescan:  %7.2f s\n", rerun);
    std::printf("  placement only, --skip-pull:   %7.2f s\n", placement);
    std::printf("  ratio rerun / placement only: %.2f (target at most 1.5)\n", rerun / placement);
    // Both runs check the database copy; the fast listing adds one request per folder at most.
    const std::uint64_t listing = fast_stats > skip_stats ? fast_stats - skip_stats : 0;
    std::printf("  phone stat requests for cached files: %llu (target 0; %llu in the listing, %zu folders)\n",
                static_cast<unsigned long long>(listing > folders ? listing - folders : 0),
                static_cast<unsigned long long>(listing), folders);
    std::printf("  first backup:                  %7.2f s, %6.1f MiB/s\n", b, mib / b);
    std::printf("  bare read loop writing files:  %7.2f s, %6.1f MiB/s\n", w, mib / w);
    std::printf("  ratio first backup / bare writing (throughput): %.2f\n", w / b);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rerun_bench: %s\n", e.what());
    return 1;
  }
}
