#!/usr/bin/env bash
# A long soak of backups with random album edits and options: scripts/soak.sh STEPS SEED [BUILD].
# Runs the soak test of the build folder (build/ by default, built beforehand) for STEPS steps from
# SEED. It prints the seed, and on a fault the step, every edit and every backup's options that led
# there, so that the same seed replays it; at the end the edits by kind and the backups by option.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -lt 2 ]]; then
  echo "usage: $0 STEPS SEED [BUILD]" >&2
  exit 2
fi
steps=$1 seed=$2 build=${3:-"$root/build"}
test_program="$build/tests/backup_run/backup_soak_test"
if [[ ! -x $test_program ]]; then
  echo "no $test_program: build the backup_soak_test target first" >&2
  exit 2
fi
echo "soak: $steps steps, seed $seed"
start=$(date +%s)
status=0
AE_SOAK_STEPS=$steps AE_SOAK_SEED=$seed "$test_program" --gtest_brief=1 || status=$?
echo "soak: seed $seed, $(( $(date +%s) - start )) s, $([[ $status == 0 ]] && echo passed || echo FAILED)"
exit $status
