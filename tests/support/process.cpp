/*
 * Starts a program with posix_spawn, its standard output and error going to files in a temporary
 * folder, and turns its wait status, those files and its peak memory into a ProcessResult.
 * run_program does this in one go; StartedProgram keeps the pid and reaps the child once, with
 * ended_ recording that its status is already stored.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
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
  // The pointers lead into argv_text, which must not change from here until the spawn.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());
  return pid;
}

struct Ended {
  int wstatus = 0;
  long peak_kib = -1;
};

Ended wait_for(pid_t pid) {
  Ended ended;
  rusage usage{};
  // Retries when a signal interrupts the wait. Every error repeats the call, so the pid must be a
  // child not yet reaped.
  while (wait4(pid, &ended.wstatus, 0, &usage) < 0) {
  }
  ended.peak_kib = usage.ru_maxrss;
  return ended;
}

ProcessResult collect(const Ended& ended, const TempDir& capture) {
  return {WIFEXITED(ended.wstatus) ? WEXITSTATUS(ended.wstatus) : -1, read_file(capture / "out"),
          read_file(capture / "err"), ended.peak_kib};
}

}  // namespace

// capture_ is declared before pid_, so the folder exists when spawn opens the files in it.
StartedProgram::StartedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workdir)
    : capture_(std::make_unique<TempDir>()), pid_(spawn(program, args, workdir, *capture_)) {}

StartedProgram::~StartedProgram() {
  if (!ended_) kill();
}

std::string StartedProgram::out_so_far() const { return read_file(*capture_ / "out"); }

bool StartedProgram::running() {
  if (ended_) return false;
  rusage usage{};
  // WNOHANG makes wait4 return 0 at once while the child runs; the pid comes back when it has
  // ended and is reaped here.
  if (wait4(pid_, &wstatus_, WNOHANG, &usage) == pid_) {
    peak_kib_ = usage.ru_maxrss;
    ended_ = true;
  }
  return !ended_;
}

ProcessResult StartedProgram::kill() { return stop(SIGKILL); }

ProcessResult StartedProgram::stop(int signal) {
  // running() reaps a child that has ended, so no signal goes to a pid the system may have reused.
  if (running()) ::kill(pid_, signal);
  return wait();
}

ProcessResult StartedProgram::wait() {
  if (!ended_) {
    const Ended ended = wait_for(pid_);
    wstatus_ = ended.wstatus;
    peak_kib_ = ended.peak_kib;
  }
  ended_ = true;
  return collect({wstatus_, peak_kib_}, *capture_);
}

ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workdir) {
  TempDir capture;
  return collect(wait_for(spawn(program, args, workdir, capture)), capture);
}

}  // namespace ae::test
