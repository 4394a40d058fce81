#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the release build, once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build's under Wine (against the
# simulated phone of the release build).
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

"$root/scripts/windows.sh" --test
