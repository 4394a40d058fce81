#!/usr/bin/env bash
# Sets up, builds, writes a sample phone and reviews its albums.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
sample="$root/build/demo/sample_phone"
rm -rf "$sample"
"$root/build/tools/samplelib/samplelib" --out "$sample" --seed 1
"$root/build/engine/album_export" --db "$sample/PhotoData/Photos.sqlite" --list "$@"
