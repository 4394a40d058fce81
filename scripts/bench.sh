#!/usr/bin/env bash
# Sets up, builds and runs every benchmark with its default sizes. Each prints its figures as
# ratios against a baseline measured in the same run; nothing here is a pass or fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
b="$root/build/bench"
for bench in library/library_bench devsim/devsim_throughput device/db_fetch_bench \
             download/download_pass_bench download/rescan_bench download/listing_choice_bench backup/placement_bench \
             backup/rerun_bench verify/verify_bench; do
  echo "== ${bench#*/}"
  "$b/$bench"
done
