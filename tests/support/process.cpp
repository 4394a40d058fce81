#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace ae::test {

namespace {

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::filesystem::path& workdir, const TempDir& capture) {
  const auto out_path = capture / "out";
  const auto err_path = capture / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());

  std::vector<std::string> argv_text = {program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());
  return pid;
}

int wait_for(pid_t pid) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  return wstatus;
}

ProcessResult collect(int wstatus, const TempDir& capture) {
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, read_file(capture / "out"), read_file(capture / "err")};
}

}  // namespace

StartedProgram::StartedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workdir)
    : capture_(std::make_unique<TempDir>()), pid_(spawn(program, args, workdir, *capture_)) {}

StartedProgram::~StartedProgram() {
  if (!ended_) kill();
}

std::string StartedProgram::out_so_far() const { return read_file(*capture_ / "out"); }

bool StartedProgram::running() {
  if (ended_) return false;
  if (waitpid(pid_, &wstatus_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

ProcessResult StartedProgram::kill() { return stop(SIGKILL); }

ProcessResult StartedProgram::stop(int signal) {
  if (running()) ::kill(pid_, signal);
  return wait();
}

ProcessResult StartedProgram::wait() {
  if (!ended_) wstatus_ = wait_for(pid_);
  ended_ = true;
  return collect(wstatus_, *capture_);
}

ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workdir) {
  TempDir capture;
  return collect(wait_for(spawn(program, args, workdir, capture)), capture);
}

}  // namespace ae::test
