#pragma once
// Waiting out short-lived locks on the PC side: antivirus scanners and indexers hold a fresh file
// open for a moment, which a few patient retries ride out.
#include <filesystem>
#include <system_error>

#include "engine/frame/errors.h"

namespace ae {

// Decides what follows a failed try of a PC-side operation on `path`: raises LocalIOError for a
// fatal number, and for a transient one on the last try; returns false for any other failure,
// which the caller passes on unchanged; otherwise logs the busy line (on the first try only),
// waits `delay` seconds, doubles it up to 8 seconds and returns true.
bool _wait_before_local_retry(const std::system_error& e, const std::filesystem::path& path, int attempt,
                              int attempts, double& delay);

// Runs `op` up to `attempts` times, waiting 0.5, 1, 2, 4 and 8 seconds between tries of a
// transient failure. Returns its result. The waits are not cancellable: they are short.
template <class Op>
auto _retry_local(Op op, const std::filesystem::path& path, int attempts = 6) -> decltype(op()) {
  double delay = 0.5;
  for (int attempt = 1;; ++attempt) {
    try {
      return op();
    } catch (const LocalIOError&) {
      throw;
    } catch (const std::system_error& e) {
      if (!_wait_before_local_retry(e, path, attempt, attempts, delay)) throw;
    }
  }
}

}  // namespace ae
