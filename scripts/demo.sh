#!/usr/bin/env bash
# Sets up, builds, writes a sample phone and backs it up into a fresh folder, then shows the album
# folders with their file counts and one photo that sits in several albums as one file. With a real
# iPhone attached (through the usbmuxd daemon) it only reviews that phone's albums: a backup of a
# real phone is a command of its own (see README). Extra arguments go to album_export (for example
# --lang en).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Only the three programs the demo runs, so the backup shows sooner; scripts/test.sh builds the rest.
AE_BUILD_TARGETS="album_export devsim samplelib" "$root/scripts/build.sh" "$root/build"
bin="$root/build"
sample="$bin/demo/sample_phone"
backup="$bin/demo/backup"
rm -rf "$sample" "$backup"
# The sample library is written in the layout of the iOS version the simulated phone reports.
ios=18.2
"$bin/tools/samplelib/samplelib" --out "$sample" --seed 1 --ios "${ios%%.*}"

if [ -S /var/run/usbmuxd ] && [ -n "$(idevice_id -l 2>/dev/null)" ]; then
  echo "== a real iPhone is attached: reviewing it =="
  exec "$bin/engine/album_export" --list "$@"
fi

# The simulated phone listens on a socket in a private folder and is stopped on exit.
sockdir=$(mktemp -d)
chmod 700 "$sockdir"
"$bin/tools/devsim/devsim" --root "$sample" --socket "$sockdir/mux" --name "Demo iPhone" --ios "$ios" --paired 0 &
devsim_pid=$!
trap 'kill "$devsim_pid" 2>/dev/null; wait "$devsim_pid" 2>/dev/null; rm -rf "$sockdir"' EXIT
for _ in $(seq 100); do [ -S "$sockdir/mux" ] && break; sleep 0.05; done
echo "== no iPhone attached: backing up the simulated phone serving $sample into $backup =="
USBMUXD_SOCKET_ADDRESS="UNIX:$sockdir/mux" "$bin/engine/album_export" --out "$backup" "$@"

echo
echo "== the backup: every folder that holds files, with their number =="
(cd "$backup" && find . -mindepth 2 -type f ! -path './_cache_DCIM/*' -printf '%h\0' | sort -zu |
  while IFS= read -r -d '' d; do
    printf '  %4d files  %s\n' "$(find "$d" -maxdepth 1 -type f | wc -l)" "${d#./}"
  done)

# A photo with names in two album folders or more (the special trees and the cache not counted).
albums_of() {
  (cd "$backup" && find . -samefile "$1" -printf '%P\n' |
    { grep -v -e '^_cache_DCIM/' -e '^_Unsorted/' -e '^_未分類/' -e '^_MediaTypes/' -e '^_メディアタイプ/' || true; })
}
while IFS= read -r -d '' photo; do
  [ "$(albums_of "$photo" | wc -l)" -ge 2 ] || continue
  echo
  echo "== a photo in several albums is one file: inode $(stat -c %i "$photo"), $(stat -c %s "$photo") bytes stored once, $(stat -c %h "$photo") names =="
  find "$backup" -samefile "$photo" -printf '  %P\n' | sort
  break
done < <(find "$backup/_cache_DCIM" -type f -links +2 -print0)
