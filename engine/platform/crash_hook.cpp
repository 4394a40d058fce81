#include "engine/platform/crash_hook.h"

#ifdef AE_CRASH_HOOK

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/platform/windows_api.h"

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace ae::platform {
namespace {

// The process dies at the limit, so the count belongs to the process, not to a run: this is the
// one piece of state the hook keeps. 0 means disarmed.
std::atomic<std::uint64_t> changes_left{0};

[[noreturn]] void die_now() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  ::kill(::getpid(), SIGKILL);
#endif
  std::_Exit(137);  // not reached: the signal cannot be caught
}

}  // namespace

void arm_crash_hook_from_environment() {
  const char* value = std::getenv(std::string(CRASH_HOOK_VARIABLE).c_str());
  if (!value) return;
  const std::string_view text(value);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n == 0) {
    std::cerr << "warning: " << CRASH_HOOK_VARIABLE << " is not a positive number; ignored: " << text << std::endl;
    return;
  }
  changes_left = n;
}

void count_change() {
  std::uint64_t left = changes_left.load();
  while (left != 0 && !changes_left.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) die_now();
}

}  // namespace ae::platform

#endif
