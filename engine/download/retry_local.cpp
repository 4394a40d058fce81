/*
 * Judges one failed try for the loop in _retry_local, which supplies the try number and keeps the
 * delay between calls. Fatal and unlisted errors leave before any wait.
 */
#include "engine/download/retry_local.h"

#include <algorithm>

#include "engine/download/local_errors.h"
#include "engine/frame/channels.h"
#include "engine/frame/clock.h"
#include "engine/frame/language.h"
#include "engine/platform/paths.h"

namespace ae {
namespace {

constexpr double LONGEST_DELAY = 8.0;

}  // namespace

bool _wait_before_local_retry(const std::system_error& e, const std::filesystem::path& path, int attempt,
                              int attempts, double& delay) {
  if (_fatal_local(e)) throw local_io_error(e, path);
  if (!_transient_local(e)) return false;
  // Tries count from 1: with 6 attempts the sixth failure throws here, after five waits of 15.5
  // seconds together.
  if (attempt >= attempts) throw local_io_error(e, path);
  if (attempt == 1) {
    const std::string name = platform::utf8(path.filename());
    log(t("   ⏳ 保存先が一時的に使用中。待って再試行します: " + name, "   ⏳ destination busy, retrying: " + name));
  }
  clock().sleep(delay);
  delay = std::min(delay * 2, LONGEST_DELAY);
  return true;
}

}  // namespace ae
