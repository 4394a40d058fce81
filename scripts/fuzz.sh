#!/usr/bin/env bash
# Builds the fuzz targets with clang 16 and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer
# in every object) into build-fuzz/, then runs each target for SECONDS (default 60), one after the
# other, or only the targets named after SECONDS. Each starts from its seed corpus in
# fuzz/corpus/<target>; the inputs that widen its coverage are kept in build-fuzz/corpus/<target>,
# not in the repository. An input that shows a fault is left in build-fuzz/faults/<target>/: once
# the fault is mended, copy it into fuzz/corpus/<target>, and the test command replays it from then
# on. Each run's log, with its executions and coverage, is build-fuzz/logs/<target>.log.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
all=(album_reader state_file stamp_file name_rules settings_file)
targets=("${@:-${all[@]}}")
build=${AE_FUZZ_BUILD:-"$root/build-fuzz"}
"$root/scripts/setup.sh"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi
# Optimized a little, with assertions on: the fuzzer's speed and a fault's line both count. Clang 16,
# since Debian's default clang 14 cannot compile the C++ library's ranges.
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DAE_FUZZ=ON -DAE_WERROR=ON -DAE_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

# Reports name the functions and lines of a fault, through whichever symbolizer is at hand.
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 llvm-symbolizer | head -n 1)}
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/faults/$t" "$build/logs"
  echo "fuzz: $t for $seconds s"
  # A query is bounded by the reader itself; an input that takes a minute is a hang.
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/faults/$t/" "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1; then
    echo "fuzz: $t found a fault, see $build/logs/$t.log and $build/faults/$t/"
    status=1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$build/logs/$t.log" || true
done
exit $status
