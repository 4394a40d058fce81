/*
 * Logs one bilingual line for a flat folder, worded as a plan in a dry run and as done otherwise;
 * zero items log nothing. Favourites call it before placing, so failures are included.
 */
#include "engine/run/placing.h"

#include "engine/frame/channels.h"

namespace ae {

void log_flat(const Placing& p, std::size_t n, const std::string& folder, const TextPair& what) {
  if (n == 0) return;
  const std::string count = std::to_string(n);
  if (p.mode() == RunMode::dry_run)
    log(t("   " + std::string(what.ja) + ": " + count + " 個を " + folder + " に置く予定",
          "   " + std::string(what.en) + ": " + count + " items would go into " + folder));
  else
    log(t("   " + std::string(what.ja) + ": " + count + " 個を " + folder + " に置きました",
          "   " + std::string(what.en) + ": " + count + " items placed into " + folder));
}

}  // namespace ae
