#pragma once
// A folder on the test file system that can lose power (tools/powercut_fs): what a program writes
// there reaches the "disk", the backing folder, only as far as it flushed it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace ae::test {

class PowercutMount {
 public:
  // Mounts `backing` at `at` (both folders must exist) with powercut_fs's `options`. When that is
  // not possible here, mounted() is false and error() says why.
  PowercutMount(const std::filesystem::path& backing, const std::filesystem::path& at,
                const std::vector<std::string>& options = {});
  // Unmounts without a cut when still mounted.
  ~PowercutMount();
  PowercutMount(const PowercutMount&) = delete;
  PowercutMount& operator=(const PowercutMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // The power goes: unmounted, the backing folder left as the disk held it.
  void cut();
  // Unmounted with everything kept, as a clean shutdown.
  void unmount();

 private:
  void end(int signal);

  std::unique_ptr<StartedProgram> fs_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace ae::test
