#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace ae::test {

// The command-line program copied into a folder of its own, so that its application data
// directory (beside the executable) belongs to one test alone.
class ProgramCopy {
 public:
  ProgramCopy() {
    std::filesystem::create_directories(app_);
    std::filesystem::copy_file(ALBUM_EXPORT_PATH, program_);
  }
  ProcessResult run(const std::vector<std::string>& args) const { return run_program(program_, args, dir_.path()); }
#ifndef _WIN32
  std::unique_ptr<StartedProgram> start(const std::vector<std::string>& args) const {
    return std::make_unique<StartedProgram>(program_, args, dir_.path());
  }
#endif
  const TempDir& dir() const { return dir_; }
  const std::filesystem::path& app() const { return app_; }

 private:
  TempDir dir_;
  std::filesystem::path app_ = dir_ / "app";
  std::filesystem::path program_ = app_ / std::filesystem::path(ALBUM_EXPORT_PATH).filename();
};

}  // namespace ae::test
