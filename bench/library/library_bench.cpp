// Reads a library of 100,000 items, 1,000 albums in three levels of folders and 300,000
// memberships with parse_albums, and the same file with the sqlite3 shell doing the membership
// join and the full asset read, and the shell reading just what the reader uses; prints the ratio
// of the reader to each and the reader's peak memory, for the layout of each iOS version whose
// columns differ (the flag of an edit changed with iOS 18).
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
  // Written by a child, so that every layout's reader starts from the same small parent: a
  // reader forked from the heap that a sample left behind runs slower and larger.
  ae::bench::run_in_child([&] { samplelib::write_sample_phone(dir, options); });
  const fs::path db = dir / "PhotoData" / "Photos.sqlite";

  // The first line: the membership join and every column of every asset. Beside it the least
  // that the shell does for the same result: the reads that tell the join table (the keys of
  // albums and assets and the table's two columns), the membership join, the columns that the
  // reader uses with the attribute join that gives the time zone and the camera, and the
  // originals kept only in iCloud.
  const std::string join_table_reads =
      "SELECT Z_PK FROM ZGENERICALBUM; SELECT Z_PK FROM ZASSET; SELECT Z_28ALBUMS, Z_3ASSETS FROM Z_28ASSETS;";
  const std::string membership_join =
      "SELECT g.Z_PK, a.ZDIRECTORY, a.ZFILENAME FROM Z_28ASSETS j JOIN ZGENERICALBUM g ON g.Z_PK = j.Z_28ALBUMS"
      " JOIN ZASSET a ON a.Z_PK = j.Z_3ASSETS WHERE g.ZKIND = 2 AND g.ZTITLE IS NOT NULL AND a.ZTRASHEDSTATE = 0"
      " AND g.ZTRASHEDSTATE = 0;";
  const std::string used_columns =
      "SELECT a.ZDIRECTORY, a.ZFILENAME, a.ZDATECREATED, x.ZTIMEZONEOFFSET, a.ZKIND, a.ZKINDSUBTYPE, a.ZPLAYBACKSTYLE,"
      " a.ZDEPTHTYPE, x.ZCAMERACAPTUREDEVICE, a.ZHIDDEN, a.ZFAVORITE, a.ZAVALANCHEUUID, a.ZAVALANCHEPICKTYPE,"
      " a.ZVISIBILITYSTATE, a." + std::string(samplelib::edit_flag(ios).column) + ", a.ZADJUSTMENTTIMESTAMP"
      " FROM ZASSET a LEFT JOIN ZADDITIONALASSETATTRIBUTES x ON x.ZASSET = a.Z_PK WHERE a.ZTRASHEDSTATE = 0;"
      " SELECT DISTINCT a.ZDIRECTORY, a.ZFILENAME FROM ZASSET a JOIN ZINTERNALRESOURCE r ON r.ZASSET = a.Z_PK"
      " WHERE r.ZLOCALAVAILABILITY = -1 AND r.ZDATASTORESUBTYPE = 1 AND a.ZTRASHEDSTATE = 0;";
  const struct {
    const char* name;
    std::string command;
  } baselines[] = {
      {"membership join + full asset read", "sqlite3 '" + db.string() + "' '" + membership_join + " SELECT * FROM ZASSET;'"},
      {"join table found + membership join + the columns used",
       "sqlite3 '" + db.string() + "' '" + join_table_reads + " " + membership_join + " " + used_columns + "'"},
  };

  std::vector<ae::bench::Timing> reader;
  std::vector<std::vector<ae::bench::Timing>> shell(std::size(baselines));
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    for (std::size_t b = 0; b < std::size(baselines); ++b) shell[b].push_back(ae::bench::run_command(baselines[b].command));
    reader.push_back(ae::bench::run_in_child([&] {
      const auto index = ae::parse_albums(db);
      if (index.albums.size() < 900) throw std::runtime_error("too few albums read");
      if (index.edited.empty() || index.hidden.empty() || index.bursts.empty()) throw std::runtime_error("flags not read");
    }));
    peak = std::max(peak, reader.back().peak_rss_kib);
  }
  const double r = ae::bench::median_seconds(reader), rc = ae::bench::median_cpu_seconds(reader);
  std::printf("iOS %d layout (edits in %s)\n", ios, std::string(samplelib::edit_flag(ios).column).c_str());
  std::printf("  parse_albums  median %.3f s wall, %.3f s cpu over %d runs\n", r, rc, runs);
  for (std::size_t b = 0; b < std::size(baselines); ++b) {
    const double s = ae::bench::median_seconds(shell[b]), sc = ae::bench::median_cpu_seconds(shell[b]);
    std::printf("  sqlite3 shell median %.3f s wall, %.3f s cpu (%s)\n", s, sc, baselines[b].name);
    std::printf("    ratio reader/shell: %.2f wall, %.2f cpu (target at most 2.0)\n", r / s, rc / sc);
  }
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
