#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the release build, once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build's under Wine (against the
# simulated phone of the release build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600)

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DAE_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure -j2 --timeout 600)

"$root/scripts/windows.sh" --test
