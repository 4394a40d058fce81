#!/usr/bin/env bash
# album_export.exe under Wine against the simulated phone on loopback TCP, the way the Windows
# device library reaches the phone service: `--list` must review the phone exactly as the Linux
# build does for the same phone.
# usage: wine_phone_test.sh <album_export.exe> <Linux build folder>
set -euo pipefail
exe=$1
linux_build=$2
work=$(mktemp -d)
devsim_pid=
cleanup() {
  [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null && wait "$devsim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$linux_build/tools/samplelib/samplelib" --out "$work/phone" --seed 14 --items 40 --albums 6 --folders 2 >/dev/null
"$linux_build/tools/devsim/devsim" --root "$work/phone" --tcp 127.0.0.1:0 >"$work/devsim.log" 2>&1 &
devsim_pid=$!
for _ in $(seq 200); do
  address=$(sed -n 's/^devsim: listening on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$work/devsim.log")
  [ -n "$address" ] && break
  sleep 0.05
done
[ -n "$address" ] || { echo "devsim did not come up:"; cat "$work/devsim.log"; exit 1; }
export USBMUXD_SOCKET_ADDRESS=$address

# Each program in a folder of its own: the application data folder is the executable's.
mkdir "$work/win" "$work/linux"
cp "$exe" "$work/win/album_export.exe"
cp "$linux_build/engine/album_export" "$work/linux/album_export"

for lang in ja en; do
  status=0
  (cd "$work/win" && /usr/lib/wine/wine64 ./album_export.exe --list --lang $lang) >"$work/win.out" 2>"$work/win.err" || status=$?
  [ $status -eq 0 ] || { echo "album_export.exe --list --lang $lang exited with $status:"; cat "$work/win.out" "$work/win.err"; exit 1; }
  (cd "$work/linux" && ./album_export --list --lang $lang) >"$work/linux.out" 2>&1
  # The console takes CR LF on Windows; the texts themselves must be the same.
  tr -d '\r' <"$work/win.out" >"$work/win.txt"
  if ! diff -u "$work/linux.out" "$work/win.txt"; then
    echo "the Windows review differs from the Linux one (--lang $lang)"
    exit 1
  fi
  grep -q "Test iPhone" "$work/win.txt" || { echo "no phone name in the review:"; cat "$work/win.txt"; exit 1; }
done
[ -f "$work/win/_photos_db/Photos.sqlite" ] || { echo "the database copy is not beside album_export.exe"; exit 1; }
echo "album_export.exe reviewed the simulated phone over $address, as the Linux build does"
