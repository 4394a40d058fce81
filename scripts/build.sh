#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1) with two jobs, warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths are hashed relative to the clone, so a fresh clone elsewhere reuses the cached objects.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi
# Ninja keeps both jobs busy across targets (a test's objects compile while the engine links); a
# folder configured before with another generator keeps it.
generator=()
if command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ]; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAE_WERROR=ON "${launcher[@]}" "$@" >/dev/null
# AE_BUILD_TARGETS names the only targets to build, for a build folder that serves one suite.
cmake --build "$build" -j2 ${AE_BUILD_TARGETS:+--target $AE_BUILD_TARGETS}
