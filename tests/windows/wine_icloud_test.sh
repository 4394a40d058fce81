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
# The owner renames one shared album, the user leaves the other: the first keeps its folder under
# the new name, the second moves into the removed folder with --prune.
photos_app() { "$linux_build/tools/photos_app/photos_app" --phone "$work/phone" "$@" >/dev/null; }
trip_files=$(find "$work/win_out/_Shared Albums/Trip" -type f | wc -l)
[ "$trip_files" -gt 0 ] || fail "no files in the shared album Trip"
photos_app rename-shared "Trip" "Trip 2027"
photos_app leave-shared "家族の共有"
status=0
run_win --out "$(windows_path "$work/win_out")" --refresh-db --prune --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe after the shared albums changed exited with $status: $(cat "$work/win.out" "$work/win.err")"
grep -qF '📝 renamed/moved: _Shared Albums\Trip → _Shared Albums\Trip 2027' "$work/win.out" ||
  fail "the renamed shared album was not followed: $(cat "$work/win.out")"
[ ! -e "$work/win_out/_Shared Albums/Trip" ] || fail "the renamed shared album's old folder stayed"
[ "$(find "$work/win_out/_Shared Albums/Trip 2027" -type f | wc -l)" -eq "$trip_files" ] ||
  fail "the renamed shared album's folder does not hold its files"
[ -d "$work/win_out/_Removed/_Shared Albums/家族の共有" ] && [ ! -e "$work/win_out/_Shared Albums/家族の共有" ] ||
  fail "the shared album that was left did not move into the removed folder: $(cat "$work/win.out")"
echo "album_export.exe backed up the iCloud-style phone as the Linux build does ($(grep -c . "$work/win.shape") lines of shape), verified it, and followed a renamed and a left shared album"
