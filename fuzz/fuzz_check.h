#pragma once
// What a fuzz target asserts about every input: a property that fails ends the process at once,
// so that libFuzzer keeps the input and the replay test fails with the property's name.
#include <cstdio>
#include <cstdlib>

namespace ae::fuzz {

[[noreturn]] inline void property_failed(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

}  // namespace ae::fuzz

#define AE_FUZZ_CHECK(condition) \
  do {                           \
    if (!(condition)) ::ae::fuzz::property_failed(#condition); \
  } while (false)
