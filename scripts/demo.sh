#!/usr/bin/env bash
# Sets up, builds, writes a sample phone and backs it up into a fresh folder, then shows the album
# folders with their file counts and one photo that sits in several albums as one file. With a real
# iPhone attached (through the usbmuxd daemon) it only reviews that phone's albums: a backup of a
# real phone is a command of its own (see README). Extra arguments go to album_export (for example
# --lang en).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
bin="$root/build"
sample="$bin/demo/sample_phone"
backup="$bin/demo/backup"
rm -rf "$sample" "$backup"
"$bin/tools/samplelib/samplelib" --out "$sample" --seed 1

if [ -S /var/run/usbmuxd ] && [ -n "$(idevice_id -l 2>/dev/null)" ]; then
  echo "== a real iPhone is attached: reviewing it =="
  exec "$bin/engine/album_export" --list "$@"
fi

# The simulated phone listens on a socket in a private folder and is stopped on exit.
sockdir=$(mktemp -d)
chmod 700 "$sockdir"
"$bin/tools/devsim/devsim" --root "$sample" --socket "$sockdir/mux" --name "Demo iPhone" &
devsim_pid=$!
trap 'kill "$devsim_pid" 2>/dev/null; wait "$devsim_pid" 2>/dev/null; rm -rf "$sockdir"' EXIT
for _ in $(seq 100); do [ -S "$sockdir/mux" ] && break; sleep 0.05; done
echo "== no iPhone attached: backing up the simulated phone serving $sample into $backup =="
USBMUXD_SOCKET_ADDRESS="UNIX:$sockdir/mux" "$bin/engine/album_export" --out "$backup" "$@"

echo
echo "== the backup: every folder with the number of files in it =="
(cd "$backup" && find . -mindepth 1 -type d ! -path './_cache_DCIM*' -print0 | sort -z |
  while IFS= read -r -d '' d; do
    printf '  %-48s %4d files\n' "${d#./}" "$(find "$d" -maxdepth 1 -type f | wc -l)"
  done)
photo=$(find "$backup/_cache_DCIM" -type f -links +2 -print -quit)
if [ -n "$photo" ]; then
  echo
  echo "== one photo in several albums is one file: $(stat -c %h "$photo") names, inode $(stat -c %i "$photo"), $(stat -c %s "$photo") bytes once =="
  find "$backup" -samefile "$photo" -printf '  %P\n' | sort
fi
