/*
 * Draws one backup's options from the seeded generator and turns them into command-line arguments.
 * Settings kept from the last backup flip now and then, the rest are drawn afresh. The same seed,
 * inputs and order of draws give the same options, so a new or moved draw changes later ones.
 */
#include "tests/backup_run/soak_options.h"

namespace ae::test {
namespace {

bool chance(samplelib::SeededRandom& random, double p) { return random.fraction() < p; }

}  // namespace

// Options at their initial values add nothing, except the language, which is passed every time.
std::vector<std::string> SoakOptions::arguments() const {
  std::vector<std::string> args = {"--lang", lang};
  if (prune) args.push_back("--prune");
  if (no_date_prefix) args.push_back("--no-date-prefix");
  if (refresh_db) args.push_back("--refresh-db");
  if (skip_pull) args.push_back("--skip-pull");
  if (fast_rescan) args.push_back("--fast-rescan");
  if (media_types != "all") args.insert(args.end(), {"--media-types", media_types});
  if (skip_hidden) args.insert(args.end(), {"--hidden", "skip"});
  if (favorites_off) args.insert(args.end(), {"--favorites", "off"});
  if (originals_only) args.insert(args.end(), {"--edits", "original"});
  return args;
}

std::string SoakOptions::text() const {
  std::string out;
  for (const std::string& a : arguments()) out += (out.empty() ? "" : " ") + a;
  return out;
}

SoakOptions random_options(samplelib::SeededRandom& random, const SoakOptions& last, bool edited, bool first) {
  SoakOptions o;
  o.lang = chance(random, 0.8) ? last.lang : (last.lang == "ja" ? "en" : "ja");
  o.no_date_prefix = chance(random, 0.85) ? last.no_date_prefix : !last.no_date_prefix;
  o.prune = chance(random, 0.5);
  o.refresh_db = chance(random, edited ? 0.85 : 0.1);
  // On the first backup && stops before the draw, so no random number is used up; the next line
  // does likewise after skip_pull, which keeps the two flags from meeting.
  o.skip_pull = !first && chance(random, 0.2);
  o.fast_rescan = !o.skip_pull && chance(random, 0.2);
  const double media = random.fraction();
  // One draw split three ways: 0.65 gives "all", 0.8 "none", 0.95 the two named types.
  o.media_types = media < 0.7 ? "all" : media < 0.9 ? "none" : "ビデオ,セルフィー";
  o.skip_hidden = chance(random, 0.9) ? last.skip_hidden : !last.skip_hidden;
  o.favorites_off = chance(random, 0.9) ? last.favorites_off : !last.favorites_off;
  o.originals_only = chance(random, 0.9) ? last.originals_only : !last.originals_only;
  return o;
}

}  // namespace ae::test
