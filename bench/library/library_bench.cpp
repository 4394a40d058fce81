// Reads a library of 100,000 items, 1,000 albums in three levels of folders and 300,000
// memberships with parse_albums, and the same file with the sqlite3 shell doing the membership
// join and the full asset read; prints the ratio of the two and the reader's peak memory, for the
// layout of each iOS version whose columns differ (the flag of an edit changed with iOS 18).
//
// usage: library_bench [runs]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "engine/frame/channels.h"
#include "engine/frame/random_id.h"
#include "engine/library/parse_albums.h"
#include "tools/samplelib/sample_phone.h"

namespace fs = std::filesystem;

namespace {

// The first version of each layout: one per change of the edit flag's column.
std::vector<int> distinct_layouts() {
  std::vector<int> versions;
  for (int ios = samplelib::OLDEST_IOS; ios <= samplelib::NEWEST_IOS; ++ios)
    if (versions.empty() || samplelib::edit_flag(ios).column != samplelib::edit_flag(versions.back()).column)
      versions.push_back(ios);
  return versions;
}

void bench_layout(int ios, int runs) {
  const fs::path dir = fs::temp_directory_path() / ("library_bench_" + ae::random_uuid_hex());
  samplelib::Options options;
  options.items = 100000;
  options.albums = 1000;
  options.folders = 100;
  options.depth = 3;
  options.memberships = 300000;
  options.ios = ios;
  options.write_files = false;
  samplelib::write_sample_phone(dir, options);
  const fs::path db = dir / "PhotoData" / "Photos.sqlite";

  const std::string baseline =
      "sqlite3 '" + db.string() +
      "' 'SELECT g.Z_PK, a.ZDIRECTORY, a.ZFILENAME FROM Z_28ASSETS j JOIN ZGENERICALBUM g ON g.Z_PK = j.Z_28ALBUMS"
      " JOIN ZASSET a ON a.Z_PK = j.Z_3ASSETS WHERE g.ZKIND = 2 AND g.ZTITLE IS NOT NULL AND a.ZTRASHEDSTATE = 0"
      " AND g.ZTRASHEDSTATE = 0; SELECT * FROM ZASSET;'";

  std::vector<ae::bench::Timing> reader, shell;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    shell.push_back(ae::bench::run_command(baseline));
    reader.push_back(ae::bench::run_in_child([&] {
      const auto index = ae::parse_albums(db);
      if (index.albums.size() < 900) throw std::runtime_error("too few albums read");
      if (index.edited.empty() || index.hidden.empty() || index.bursts.empty()) throw std::runtime_error("flags not read");
    }));
    peak = std::max(peak, reader.back().peak_rss_kib);
  }
  const double r = ae::bench::median_seconds(reader), s = ae::bench::median_seconds(shell);
  const double rc = ae::bench::median_cpu_seconds(reader), sc = ae::bench::median_cpu_seconds(shell);
  std::printf("iOS %d layout (edits in %s)\n", ios, std::string(samplelib::edit_flag(ios).column).c_str());
  std::printf("  parse_albums  median %.3f s wall, %.3f s cpu over %d runs\n", r, rc, runs);
  std::printf("  sqlite3 shell median %.3f s wall, %.3f s cpu (membership join + full asset read)\n", s, sc);
  std::printf("  ratio reader/shell: %.2f wall, %.2f cpu (target at most 2.0)\n", r / s, rc / sc);
  std::printf("  reader peak memory: %.1f MB (target under 300 MB)\n", static_cast<double>(peak) / 1024.0);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  ae::set_logger([](const std::string&, const std::string&) {});
  for (const int ios : distinct_layouts()) bench_layout(ios, runs);
  return 0;
}
