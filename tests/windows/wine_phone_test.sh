#!/usr/bin/env bash
# album_export.exe under Wine against the simulated phone on loopback TCP: `--list` must review
# the phone exactly as the Linux build does for the same phone.
# usage: wine_phone_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

make_phone "$work/phone" --seed 14 --items 40 --albums 22 --folders 6
serve_phone "$work/phone" --paired 0  # a phone that trusted this PC before

for lang in ja en; do
  status=0
  run_win --list --lang $lang || status=$?
  [ $status -eq 0 ] || fail "album_export.exe --list --lang $lang exited with $status: $(cat "$work/win.out" "$work/win.err")"
  run_linux --list --lang $lang
  # The same texts but for Windows' own forms: CR LF on the console, the database folder's Windows
  # path, and "\" between the segments of album paths (album names never hold one).
  tr -d '\r' <"$work/win.out" | sed "s|\\\\|/|g; s|Z:$work/win|$work/linux|" >"$work/win.txt"
  diff -u "$work/linux.out" "$work/win.txt" || fail "the Windows review differs from the Linux one (--lang $lang)"
  grep -q "Test iPhone" "$work/win.txt" || fail "no phone name in the review: $(cat "$work/win.txt")"
done
[ -f "$work/win/$PHONE_DB" ] || fail "the database copy is not beside album_export.exe"
echo "album_export.exe reviewed the simulated phone over $USBMUXD_SOCKET_ADDRESS, as the Linux build does"
