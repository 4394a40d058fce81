#!/usr/bin/env bash
# Sets up, builds, writes a sample phone and reviews its albums. With a real iPhone attached
# (through the usbmuxd daemon) the review reads that phone; otherwise the simulated phone serves
# the sample. Extra arguments go to album_export (for example --lang en).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
bin="$root/build"
sample="$bin/demo/sample_phone"
rm -rf "$sample"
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
echo "== no iPhone attached: reviewing the simulated phone serving $sample =="
USBMUXD_SOCKET_ADDRESS="UNIX:$sockdir/mux" "$bin/engine/album_export" --list "$@"
