#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the release build, once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the two-thread suite under ThreadSanitizer, then
# the Windows build's under Wine (against the simulated phone of the release build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# The Windows libraries and Qt take most of a first run and need nothing built here: they build at a
# lower priority beside the Linux builds, whose tests leave the cores idle while they wait on the
# simulated phone. On later runs they are cached and this ends at once.
mkdir -p "$root/build-win"
libraries_log=$root/build-win/libraries.log
set -m  # its own process group, so that an early failure here stops the whole build
nice -n 10 bash -c '"$1" "$3" >/dev/null && "$2" "$3" >/dev/null' _ "$root/scripts/windows/deps.sh" \
  "$root/scripts/windows/qt.sh" "${AE_THIRD_PARTY:-$root/../shared/third_party}" >"$libraries_log" 2>&1 &
libraries=$!
set +m
trap 'kill -- -"$libraries" 2>/dev/null || true' EXIT
echo "test: the Windows libraries and Qt build in the background; progress in $libraries_log"

# The test builds carry line tables only (-g1): file and line in a sanitizer report or a backtrace,
# at a fraction of the compile time of full debug information.
"$root/scripts/build.sh" "$root/build" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600)

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DAE_SANITIZE=ON \
  -DAE_BENCHMARKS=OFF
(cd "$root/build-asan" && ctest --output-on-failure -j2 --timeout 600)

# The code that runs on two threads (the window's queue and worker, the engine's channels, stop
# flag and language, the download's flush queue) under ThreadSanitizer: a build of that one suite
# only.
AE_BUILD_TARGETS=thread_tests "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DAE_TSAN=ON -DAE_BENCHMARKS=OFF
(cd "$root/build-tsan" && ctest --output-on-failure -R '^(WindowThread|FlushQueue)\.' --timeout 600)

if kill -0 "$libraries" 2>/dev/null; then
  echo "test: waiting for the Windows libraries and Qt to finish:"
  tail -n 2 -f --pid="$libraries" "$libraries_log"
fi
wait "$libraries" || { echo "test: building the Windows libraries or Qt failed:" >&2; tail -40 "$libraries_log" >&2; exit 1; }
trap - EXIT
"$root/scripts/windows.sh" --test
