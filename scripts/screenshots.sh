#!/usr/bin/env bash
# Renders the window under Xvfb with Debian's Japanese and emoji fonts and saves PNG files into
# OUTDIR: first start, both panels open, the backup confirmation, the About dialog, the
# unplugged-cable notice, and a real backup of a simulated phone while it downloads and after it
# ended, each in Japanese and English, on a 1366×768 laptop screen; and the first start at 150 % on
# a 1920×1080 screen. The backup takes over two minutes per language: the phone is slowed down so
# that the download shows its counts and remaining time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)

"$root/scripts/setup.sh"
missing=()
for p in xvfb xauth fonts-noto-cjk fonts-noto-color-emoji; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build="$root/build"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAE_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target window_shots devsim samplelib

xvfb_pid=""
devsim_pid=""
scratch=$(mktemp -d)
cleanup() {
  for pid in "$xvfb_pid" "$devsim_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Starts Xvfb with a screen of the given size on a free display and sets DISPLAY.
start_screen() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
}

stop_screen() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

export QT_QPA_PLATFORM=xcb
start_screen 1366x768x24
"$build/tools/window_shots/window_shots" "$out"
stop_screen

start_screen 1920x1080x24
QT_SCALE_FACTOR=1.5 "$build/tools/window_shots/window_shots" "$out" --first-start-only
stop_screen

# A phone of about 600 MB served at 4.5 MB/s: the download runs for over two minutes.
"$build/tools/samplelib/samplelib" --out "$scratch/phone" --items 600 --albums 30 --min-size 500000 \
  --max-size 1500000 >/dev/null
mkdir -m 700 "$scratch/mux"
"$build/tools/devsim/devsim" --root "$scratch/phone" --socket "$scratch/mux/usbmux.sock" \
  --fault "throttle 0 4500000" >"$scratch/devsim.log" 2>&1 &
devsim_pid=$!
for _ in $(seq 50); do [ -S "$scratch/mux/usbmux.sock" ] && break; sleep 0.1; done
[ -S "$scratch/mux/usbmux.sock" ] || { cat "$scratch/devsim.log" >&2; exit 1; }
# The finished backup opens its folder; no file manager should cover the window meanwhile.
mkdir "$scratch/bin"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/xdg-open"
chmod +x "$scratch/bin/xdg-open"
start_screen 1366x768x24
PATH="$scratch/bin:$PATH" USBMUXD_SOCKET_ADDRESS="UNIX:$scratch/mux/usbmux.sock" \
  "$build/tools/window_shots/window_shots" "$out" --backup
stop_screen
