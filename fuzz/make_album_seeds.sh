#!/usr/bin/env bash
# Writes the album reader's seed corpus: samplelib's database for each numbering of the join
# table, as a phone's library has it (the number in Z_<n>ASSETS changes with the phone's system),
# in each layout of the asset table, with a small page size so that the fuzzer's mutations hit the
# file's structure more often.
#
#   fuzz/make_album_seeds.sh SAMPLELIB [OUTDIR]
set -euo pipefail
samplelib=$1
out=${2:-"$(cd "$(dirname "$0")" && pwd)/corpus/album_reader"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for n in 22 26 28; do
  # Both layouts of the asset table: the edit flagged in ZHASADJUSTMENTS (iOS 17) and in
  # ZADJUSTMENTSSTATE (iOS 18).
  for ios in 17 18; do
    "$samplelib" --out "$work/z$n-$ios" --db-only --join-number "$n" --ios "$ios" --items 16 --seed "$n" >/dev/null
    sqlite3 "$work/z$n-$ios/PhotoData/Photos.sqlite" "PRAGMA page_size = 512; VACUUM;"
    cp "$work/z$n-$ios/PhotoData/Photos.sqlite" "$out/join_table_${n}_ios$ios.sqlite"
  done
done
