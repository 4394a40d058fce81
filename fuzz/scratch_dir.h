#pragma once
// A private folder for one fuzz process, removed when the process ends. Inputs that the code under
// test reads from disk are written into it, one at a time.
#include <filesystem>
#include <string_view>

namespace ae::fuzz {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `name` inside the folder, replacing what was there, and returns its path.
  std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// The folder of the running target, made on first use. libFuzzer calls a target once per input
// through a plain function, so the folder lives as long as the process.
const ScratchDir& scratch_dir();

}  // namespace ae::fuzz
