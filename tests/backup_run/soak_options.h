#pragma once
// The command-line options of one backup in the soak, drawn from a seeded generator among the
// combinations a user runs: a user mostly keeps the language and the date setting of last time,
// and fetches the album list again after editing albums, though not always.
#include <string>
#include <vector>

#include "tools/samplelib/seeded_random.h"

namespace ae::test {

struct SoakOptions {
  std::string lang = "ja";
  bool prune = false;
  bool no_date_prefix = false;
  bool refresh_db = false;
  bool skip_pull = false;
  bool fast_rescan = false;
  std::string media_types = "all";
  bool skip_hidden = false;    // --hidden skip
  bool favorites_off = false;  // --favorites off
  bool originals_only = false; // --edits original

  std::vector<std::string> arguments() const;  // after --out
  std::string text() const;                    // the same, joined for a replay
};

// `edited`: the albums changed since the phone's database was last fetched. The first backup
// downloads.
SoakOptions random_options(samplelib::SeededRandom& random, const SoakOptions& last, bool edited, bool first);

}  // namespace ae::test
