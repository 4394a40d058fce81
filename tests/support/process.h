#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ae::test {

struct ProcessResult {
  int status;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a program to its end with the given arguments in the given working folder, capturing
// standard output and standard error.
ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workdir);

}  // namespace ae::test
