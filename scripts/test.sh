#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the release build, once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the two-thread suite under ThreadSanitizer, then
# the Windows build's under Wine (against the simulated phone of the release build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# The test builds carry line tables only (-g1): file and line in a sanitizer report or a backtrace,
# at a fraction of the compile time of full debug information.
"$root/scripts/build.sh" "$root/build" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600)

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DAE_SANITIZE=ON \
  -DAE_BENCHMARKS=OFF
(cd "$root/build-asan" && ctest --output-on-failure -j2 --timeout 600)

# The code that runs on two threads (the window's queue and worker, the engine's channels, stop
# flag and language) under ThreadSanitizer: a build of that one suite only.
AE_BUILD_TARGETS=thread_tests "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DAE_TSAN=ON -DAE_BENCHMARKS=OFF
(cd "$root/build-tsan" && ctest --output-on-failure -R '^WindowThread\.' --timeout 600)

"$root/scripts/windows.sh" --test
