/*
 * Finds out whether a folder is writable by trying it: choose_app_dir has a probe file created and
 * written, and turns to the local data area when a step fails. app_dir makes that choice once and
 * returns the stored path from then on.
 */
#include "engine/frame/app_dir.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "engine/frame/random_id.h"
#include "engine/platform/file_system.h"
#include "engine/platform/long_path.h"
#include "engine/platform/paths.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ae {
namespace fs = std::filesystem;

namespace {

// Creates the probe exclusively and writes one byte. Returns false on an operating-system error;
// sets created when the file came into being.
bool probe_writable(const fs::path& probe, bool& created) {
#ifdef _WIN32
  const int fd = _wopen(platform::long_path(probe).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666);
#else
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  // created stays false here, so the caller does not remove a file that this call did not make.
  if (fd < 0) return false;
  created = true;
#ifdef _WIN32
  const bool wrote = _write(fd, "x", 1) == 1;
  const bool closed = _close(fd) == 0;
#else
  const bool wrote = ::write(fd, "x", 1) == 1;
  const bool closed = ::close(fd) == 0;
#endif
  // Closing counts as well, since some file systems report a failed write only then.
  return wrote && closed;
}

}  // namespace

fs::path choose_app_dir(const fs::path& exe_dir) {
  const fs::path probe = exe_dir / (".iab_writetest_" + random_uuid_hex());
  bool created = false;
  const bool writable = probe_writable(probe, created);
  // Depends on created, not on writable: a probe that came into being but could not take its byte
  // must go too.
  if (created) {
    std::error_code ignored;
    platform::remove(probe, ignored);
  }
  if (writable) return exe_dir;
  const fs::path fallback = platform::local_app_data() / APP_DIR_FALLBACK_NAME;
  platform::create_directories(fallback);
  return fallback;
}

fs::path app_dir() {
  static std::once_flag once;
  static fs::path dir;
  // Concurrent first callers wait for the one running the choice. If it throws, the flag stays
  // unset and the next call tries again.
  std::call_once(once, [] { dir = choose_app_dir(platform::executable_dir()); });
  return dir;
}

}  // namespace ae
