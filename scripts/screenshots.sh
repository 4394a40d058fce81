#!/usr/bin/env bash
# Renders the window under Xvfb with Debian's Japanese and emoji fonts and saves PNG files into
# OUTDIR: first start, both panels open, the backup confirmation, the About dialog, the
# unplugged-cable notice, and a real backup of a simulated phone while it downloads and after it
# ended, each in Japanese and English, on a 1366×768 laptop screen; and the first start at 150 % on
# a 1920×1080 screen. The backup takes over two minutes per language: the phone is slowed down so
# that the download shows its counts and remaining time.
#
# --windows renders the Windows build (build-win, made by scripts/windows.sh) under Wine instead,
# every state at 100 % and again at 150 % (Wine's DPI setting), in a Wine prefix of its own that
# has Debian's Japanese and emoji fonts installed the way Windows installs fonts. With --bare as
# well, the prefix is left as a user's is: no font installed into it, no font replaced, no option
# given to the program, so that it draws with the fonts Wine finds on the system as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=false
bare=false
if [ "${1:-}" = "--windows" ]; then
  windows=true
  shift
  if [ "${1:-}" = "--bare" ]; then
    bare=true
    shift
  fi
fi
[ $# -eq 1 ] || { echo "usage: $0 [--windows [--bare]] OUTDIR" >&2; exit 2; }
out=$(mkdir -p "$1" && cd "$1" && pwd)

"$root/scripts/setup.sh"
wanted=(xvfb xauth fonts-noto-cjk fonts-noto-color-emoji)
$windows && wanted+=(fontconfig fonts-symbola)
missing=()
for p in "${wanted[@]}"; do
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
if $windows; then
  cmake --build "$build" -j2 --target devsim samplelib
  # The Windows build is made whole by scripts/windows.sh the first time; after that only the
  # program that renders is brought up to date.
  if [ -f "$root/build-win/CMakeCache.txt" ]; then
    cmake --build "$root/build-win" -j2 --target window_shots
  else
    "$root/scripts/windows.sh"
  fi
else
  cmake --build "$build" -j2 --target window_shots devsim samplelib
fi

xvfb_pid=""
devsim_pid=""
scratch=$(mktemp -d)
cleanup() {
  if $windows; then wineserver -k >/dev/null 2>&1 || true; fi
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

# A phone of about 600 MB served at 4.5 MB/s: the download runs for over two minutes. Exports
# USBMUXD_SOCKET_ADDRESS as devsim's listening line names it: a UNIX socket for Linux, loopback TCP
# (a free port) for the Windows device library, which knows no other way; Wine passes the variable
# through.
start_phone() {
  "$build/tools/samplelib/samplelib" --out "$scratch/phone" --items 600 --albums 30 --min-size 500000 \
    --max-size 1500000 >/dev/null
  local serve=(--socket "$scratch/mux/usbmux.sock") address=""
  $windows && serve=(--tcp 127.0.0.1:0)
  mkdir -m 700 "$scratch/mux"
  "$build/tools/devsim/devsim" --root "$scratch/phone" --paired 0 "${serve[@]}" --fault "throttle 0 4500000" \
    >"$scratch/devsim.log" 2>&1 &
  devsim_pid=$!
  for _ in $(seq 50); do
    address=$(sed -n 's/^devsim: listening on .*(USBMUXD_SOCKET_ADDRESS=\(.*\))$/\1/p' "$scratch/devsim.log")
    [ -n "$address" ] && break
    sleep 0.1
  done
  [ -n "$address" ] || { cat "$scratch/devsim.log" >&2; exit 1; }
  export USBMUXD_SOCKET_ADDRESS="$address"
}

if ! $windows; then
  export QT_QPA_PLATFORM=xcb
  start_screen 1366x768x24
  "$build/tools/window_shots/window_shots" "$out"
  stop_screen

  start_screen 1920x1080x24
  QT_SCALE_FACTOR=1.5 "$build/tools/window_shots/window_shots" "$out" --first-start-only
  stop_screen

  start_phone
  # The finished backup opens its folder; no file manager should cover the window meanwhile.
  mkdir "$scratch/bin"
  printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/xdg-open"
  chmod +x "$scratch/bin/xdg-open"
  start_screen 1366x768x24
  PATH="$scratch/bin:$PATH" "$build/tools/window_shots/window_shots" "$out" --backup
  stop_screen
  exit 0
fi

export WINEPREFIX="$scratch/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
shots_exe="$root/build-win/tools/window_shots/window_shots.exe"
mkdir -p "$WINEPREFIX"

# Wine's desktop process keeps the screen size of the display it started on, so each screen has
# a Wine server of its own. Wine drops QT_* variables: Qt's options go on the command line.
start_wine() {
  wineserver -p >/dev/null 2>&1 </dev/null
}
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}
reg_add() { "$wine" reg add "$@" /f >/dev/null 2>&1 </dev/null; }

# Debian's Japanese font and an emoji font, installed as Windows installs a font: the file in the
# Fonts folder and, under HKLM's Fonts key, its name (for a collection every face's, joined by
# " & "). Qt's FreeType font engine on Windows loads only fonts listed there. The emoji come from
# Symbola, whose emoji have outlines like Windows' own emoji font: Wine takes Noto Color Emoji, which
# has bitmaps only, for a raster font of one size, and Qt then draws every emoji that size (over
# 100 pixels high).
fonts=(/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
       /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf)
copy_fonts() { cp "${fonts[@]}" "$WINEPREFIX/drive_c/windows/Fonts/"; }
register_fonts() {
  local file names
  for file in "${fonts[@]}"; do
    names=$(fc-query -f '%{fullname[0]}\n' "$file" | sed ':a;N;s/\n/ \& /;ta')
    reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v "$names (TrueType)" /t REG_SZ /d "$(basename "$file")"
  done
}

# Runs window_shots.exe on a screen of the given size at the given DPI (96 is 100 %, 144 is 150 %),
# with the rest of the arguments after the output folder. The registry is set anew for each Wine
# server: one that is stopped keeps only what it had saved.
shoot_windows() {
  local size=$1 dpi=$2
  shift 2
  start_screen "$size"
  start_wine
  reg_add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  local options=()
  if ! $bare; then
    register_fonts
    # The window asks for Windows' own UI fonts, which Wine lacks: stand-ins with the same coverage,
    # so that every character resolves in the family list as on Windows. Without them a marker
    # such as ✅ next to kanji came out as a box, next to kana as a glyph.
    local family
    for family in "Segoe UI" "Yu Gothic UI" "Meiryo UI"; do
      reg_add 'HKCU\Software\Wine\Fonts\Replacements' /v "$family" /t REG_SZ /d "Noto Sans CJK JP"
    done
    reg_add 'HKCU\Software\Wine\Fonts\Replacements' /v "Segoe UI Symbol" /t REG_SZ /d "Symbola"
    options=(-platform windows:fontengine=freetype)
  fi
  "$wine" "$shots_exe" "${options[@]}" "Z:$out" "$@"
  stop_wine
  stop_screen
}

start_screen 1366x768x24
start_wine
wineboot -u >/dev/null 2>&1 </dev/null
$bare || copy_fonts
stop_wine
stop_screen

shoot_windows 1366x768x24 96
shoot_windows 1920x1080x24 144
start_phone
shoot_windows 1366x768x24 96 --backup
shoot_windows 1920x1080x24 144 --backup
