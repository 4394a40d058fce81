#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ae::test {

class TempDir;

struct ProcessResult {
  int status;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
  long peak_kib = -1;  // the program's peak resident memory where the system tells it, else -1
};

#ifndef _WIN32
// A program started in the background, its standard output and standard error going to files;
// killed and waited for when the object goes, if still running.
class StartedProgram {
 public:
  StartedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& workdir);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // What it wrote to standard output so far.
  std::string out_so_far() const;
  // Whether it is still running (reaps it when it ended).
  bool running();
  // Sends SIGKILL (when still running) and waits for the end.
  ProcessResult kill();
  // Sends the signal (when still running) and waits for the end.
  ProcessResult stop(int signal);
  // Waits for the end.
  ProcessResult wait();

 private:
  ProcessResult result();

  std::unique_ptr<TempDir> capture_;
  int pid_ = -1;
  bool ended_ = false;
  int wstatus_ = 0;
  long peak_kib_ = -1;
};
#endif

// Runs a program to its end with the given arguments in the given working folder, capturing
// standard output and standard error.
ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workdir);

}  // namespace ae::test
