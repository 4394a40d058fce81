// Backups of a simulated phone through the command line, as a user runs them:
// - a second backup over a complete cache with --fast-rescan, against the placement-only pass
//   (--skip-pull) of the same library, alternating in the same run; with the phone's stat requests
//   for cached files, which the fast listing should not need at all, the edits' renders among
//   them while their adjustment times stay; then, after new edits of a few items, those for
//   their renders alone;
// - the first backup into an empty folder, against the bare client read loop writing the same files
//   (those of DCIM and the renders of the edited items).
//
// usage: rerun_bench [items] [runs]
#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <unistd.h>
#include <stdexcept>
#include <vector>

#include "bench/support/bare_read.h"
#include "bench/support/bench_support.h"
#include "engine/library/parse_albums.h"
#include "engine/library/edit_renders.h"
#include "tests/cli/program_copy.h"
#include "tests/devsim_support/devsim_fixture.h"
#include "tests/support/capture.h"
#include "tools/photos_app/photos_app.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

void backup(const ae::test::ProgramCopy& program, const fs::path& out, std::vector<std::string> extra) {
  std::vector<std::string> args = {"--out", out.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = program.run(args);
  if (r.status != 0) throw std::runtime_error("album_export failed: " + r.err);
}

// What one backup asked the phone.
struct Requests {
  std::uint64_t stats = 0, listings = 0, opens = 0;
};

Requests requests_of(ae::test::Devsim& devsim, const std::function<void()>& run) {
  const Requests before{devsim.counter("afc.GetFileInfo"), devsim.counter("afc.ReadDir"),
                        devsim.counter("afc.FileRefOpen")};
  run();
  return {devsim.counter("afc.GetFileInfo") - before.stats, devsim.counter("afc.ReadDir") - before.listings,
          devsim.counter("afc.FileRefOpen") - before.opens};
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
    // The edited items that the library shows, and their renders on the phone.
    std::vector<std::string> edited;
    std::size_t renders = 0;
    {
      ae::test::ChannelCapture quiet;
      const ae::AlbumIndex index = ae::parse_albums(dir / "phone" / "PhotoData" / "Photos.sqlite");
      for (const std::string_view item : index.edited) {
        edited.emplace_back(item);
        for (std::string& render : ae::edit_renders(item))
          if (fs::is_regular_file(dir / "phone" / render)) paths.push_back(std::move(render)), ++renders;
      }
      std::ranges::sort(edited);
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
    const auto asked = [&](const std::vector<std::string>& extra) {
      return requests_of(devsim, [&] { backup(program, out, extra); });
    };
    const Requests fast = asked({"--fast-rescan"}), skip = asked({"--skip-pull"});
    const auto second = ae::bench::alternating_runs(
        {[&] { backup(program, out, {"--fast-rescan"}); }, [&] { backup(program, out, {"--skip-pull"}); }}, runs, [] {});

    // New edits of a few items, each of the same size as the one before: only their renders are
    // asked about and fetched again.
    const std::size_t new_edits = std::min<std::size_t>(10, edited.size());
    std::size_t new_renders = 0;
    {
      samplelib::PhotosApp app(dir / "phone");
      for (std::size_t i = 0; i < new_edits; ++i) new_renders += app.edit(edited[i], "bench look").size();
    }
    const Requests again = asked({"--fast-rescan", "--refresh-db"}), again_skip = asked({"--skip-pull", "--refresh-db"});
    const double rerun = ae::bench::median_seconds(second[0]), placement = ae::bench::median_seconds(second[1]);
    const double mib = static_cast<double>(summary.bytes_written) / 1048576.0;
    const double b = ae::bench::median_seconds(first[0]), w = ae::bench::median_seconds(first[1]);

    std::printf("backups of %lld items (%lld files, %.0f MiB, %zu DCIM folders, %lld albums), median of %d runs\n",
                static_cast<long long>(summary.items), static_cast<long long>(summary.files_written), mib, folders,
                static_cast<long long>(options.albums), runs);
    std::printf("  second backup, --fast-rescan:  %7.2f s\n", rerun);
    std::printf("  placement only, --skip-pull:   %7.2f s\n", placement);
    std::printf("  ratio rerun / placement only: %.2f (target at most 1.5)\n", rerun / placement);
    // Both runs check the database copy; the fast listing adds one request per DCIM folder.
    const auto beyond = [](std::uint64_t total, std::uint64_t less) {
      return static_cast<unsigned long long>(total > less ? total - less : 0);
    };
    const std::uint64_t listing = beyond(fast.stats, skip.stats);
    std::printf("  phone stat requests for cached files: %llu (target 0; %llu in the listing, %zu DCIM folders; "
                "%zu edited items, %zu renders)\n",
                beyond(listing, folders), static_cast<unsigned long long>(listing), folders, edited.size(), renders);
    std::printf("  folder listings: %llu (DCIM and its folders; none for the edits that did not change); files opened: %llu\n",
                beyond(fast.listings, skip.listings), beyond(fast.opens, skip.opens));
    std::printf("  after %zu new edits (%zu renders): stat requests for files %llu, files fetched %llu (target %zu each)\n",
                new_edits, new_renders, beyond(beyond(again.stats, again_skip.stats), folders),
                beyond(again.opens, again_skip.opens), new_renders);
    std::printf("  first backup:                  %7.2f s, %6.1f MiB/s\n", b, mib / b);
    std::printf("  bare read loop writing files:  %7.2f s, %6.1f MiB/s\n", w, mib / w);
    std::printf("  ratio first backup / bare writing (throughput): %.2f\n", w / b);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rerun_bench: %s\n", e.what());
    return 1;
  }
}
