#!/usr/bin/env bash
# The window's layout suite in a Wine prefix as a user's is: made fresh for this run, no font
# installed into it and no option given, so that Wine offers the system's fonts as they are (a
# bitmap-only colour emoji font among them). It runs on Windows' own platform, at Wine's DPI
# setting of 96 (100 %) and of 144 (150 %). Needs DISPLAY (scripts/windows.sh --test starts Xvfb).
# usage: wine_bare_layout_test.sh <window_layout_tests.exe>
set -euo pipefail
suite=$1
wine=/usr/lib/wine/wine64
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: the suite draws on Windows' own platform"; exit 1; }
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
mkdir "$WINEPREFIX"
# The prefix's own Wine server, started first: a wine command that starts it would hold on to its
# caller's output.
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
wineboot -u >/dev/null 2>&1 </dev/null
out_win=$("$wine" winepath -w "$work/out.txt" 2>/dev/null </dev/null | tr -d '\r')
status=0
for dpi in 96 144; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
  echo "---- Wine's DPI setting $dpi"
  # On a Wine desktop of its own: without a window manager, every window that closes on the X
  # screen itself costs a second's wait. The suite writes its results into a file (under Wine it
  # shows nothing on its standard output), and the desktop returns no exit status.
  rm -f "$work/out.txt"
  "$wine" explorer "/desktop=BareLayout$$,1366x768" "$suite" -platform windows -o "$out_win,txt" >/dev/null 2>&1 </dev/null || true
  [ -f "$work/out.txt" ] || { echo "the suite wrote no results"; status=1; continue; }
  cat "$work/out.txt"
  grep -Eq '^Totals: [0-9]+ passed, 0 failed' "$work/out.txt" || status=1
done
exit $status
