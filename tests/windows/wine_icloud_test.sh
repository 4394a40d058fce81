#!/usr/bin/env bash
# album_export.exe under Wine backs up a phone set up from iCloud: a third of its photos in
# PhotoData/CPLAssets under their UUIDs, shared albums in PhotoData/PhotoCloudSharingData. The tree
# it makes is the Linux build's tree for the same phone (names from the library's original file
# names, Live Photo movies beside them, the shared albums' folder), and --verify finds it whole.
# usage: wine_icloud_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

make_phone "$work/phone" --seed 29 --items 60 --albums 22 --folders 6 --icloud-photos 0.33 --shared-albums 2
serve_phone "$work/phone" --paired 0  # a phone that trusted this PC before

run_linux --out "$work/linux_out" --lang en || fail "album_export --out failed: $(cat "$work/linux.err")"
status=0
run_win --out "$(windows_path "$work/win_out")" --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"
grep -q "2 shared albums / 6 photos & videos" "$work/win.out" || fail "the review does not count the shared albums: $(cat "$work/win.out")"

shape_of "$work/linux_out" >"$work/linux.shape"
shape_of "$work/win_out" >"$work/win.shape"
diff -u "$work/linux.shape" "$work/win.shape" || fail "the Windows backup differs from the Linux one"
grep -q "_cache_DCIM/PhotoData/CPLAssets/group" "$work/win.shape" || fail "nothing was fetched from PhotoData/CPLAssets"
grep -q "^.*_Shared Albums/" "$work/win.shape" || fail "no shared album folder"
grep -q "_cache_DCIM/PhotoData/CPLAssets/group[0-9]*/[0-9A-F-]*_3.mov" "$work/win.shape" ||
  fail "no Live Photo movie named {UUID}_3.mov was fetched"

status=0
run_win --out "$(windows_path "$work/win_out")" --verify --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe --verify exited with $status: $(cat "$work/win.out" "$work/win.err")"
echo "album_export.exe backed up the iCloud-style phone as the Linux build does ($(grep -c . "$work/win.shape") lines of shape) and verified it"
