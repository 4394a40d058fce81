/*
 * Runs powercut_fs as a child process for as long as the mount lasts and ends it with a signal
 * that picks the outcome: SIGUSR1 for a cut, SIGTERM for a plain unmount. A mount that fails is
 * kept as a message instead of thrown, so a test has to look at mounted() before it uses the
 * folder.
 */
#include "tests/backup_run/powercut_mount.h"

#include <csignal>
#include <chrono>
#include <stdexcept>

#include "tests/devsim_support/devsim_fixture.h"

namespace ae::test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

PowercutMount::PowercutMount(const fs::path& backing, const fs::path& at, const std::vector<std::string>& options) {
#ifndef POWERCUT_FS_PATH
  (void)backing, (void)at, (void)options;
  error_ = "powercut_fs was not built (libfuse3-dev was missing when the build was configured)";
#else
  if (!fs::exists("/dev/fuse")) {
    error_ = "/dev/fuse is missing: FUSE file systems cannot be mounted here";
    return;
  }
  std::vector<std::string> args = options;
  args.push_back(backing.string());
  args.push_back(at.string());
  fs_ = std::make_unique<StartedProgram>(POWERCUT_FS_PATH, args, at.parent_path());
  // An early exit also ends the wait, so a refused mount need not use up the ten seconds;
  // running() then tells the two apart.
  if (!wait_until([&] { return fs_->out_so_far().find("mounted") != std::string::npos || !fs_->running(); }, 10s) ||
      !fs_->running()) {
    const ProcessResult r = fs_->kill();
    error_ = "powercut_fs cannot mount a FUSE file system here: " + r.err;
    fs_.reset();
    return;
  }
  mounted_ = true;
#endif
}

PowercutMount::~PowercutMount() {
  try {
    if (mounted_) end(SIGTERM);
  } catch (const std::exception&) {
    // the test's own failure is the one to report
  }
}

void PowercutMount::end(int signal) {
  if (!mounted_) throw std::logic_error("powercut_fs is not mounted");
  // Cleared before stop(), so that a throw from here on does not make the destructor signal again.
  mounted_ = false;
  const ProcessResult r = fs_->stop(signal);
  fs_.reset();
  if (r.status != 0) throw std::runtime_error("powercut_fs failed: " + r.err);
}

void PowercutMount::cut() { end(SIGUSR1); }
void PowercutMount::unmount() { end(SIGTERM); }

}  // namespace ae::test
