#!/usr/bin/env bash
# album_export.exe under Wine backs up the simulated phone into a fresh folder, then again over
# the complete cache without fetching anything again, and the tree it makes is the Linux build's
# tree for the same phone: the same names, sizes and hard-link groups. The differences that
# Windows' own rules make are listed below and taken out before the comparison.
# A photo that is edited, a favourite and hidden stands only in the hidden folder, with its edit,
# and that folder and the cache have the hidden attribute.
# usage: wine_backup_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

make_phone "$work/phone" --seed 14 --items 40 --albums 22 --folders 6
# A photo of an album, edited, marked a favourite and hidden: it stays hidden.
secret=
for candidate in $(sqlite3 "$work/phone/PhotoData/Photos.sqlite" "SELECT ZDIRECTORY || '/' || ZFILENAME FROM ZASSET
    WHERE ZFILENAME LIKE '%.HEIC' AND ZHIDDEN = 0 AND ZTRASHEDSTATE = 0 AND Z_PK IN (SELECT Z_3ASSETS FROM Z_28ASSETS)
    ORDER BY Z_PK"); do
  [ -f "$work/phone/$candidate" ] && { secret=$candidate; break; }
done
[ -n "$secret" ] || fail "the sample has no photo of an album on the phone"
for change in "edit $secret look" "favorite $secret" "hide $secret"; do
  # shellcheck disable=SC2086  # the words of each change
  "$linux_build/tools/photos_app/photos_app" --phone "$work/phone" $change >/dev/null
done
serve_phone "$work/phone" --paired 0  # a phone that trusted this PC before

run_linux --out "$work/linux_out" --lang en || fail "album_export --out failed: $(cat "$work/linux.err")"
status=0
run_win --out "$(windows_path "$work/win_out")" --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"

shape_of "$work/linux_out" >"$work/linux.shape"
shape_of "$work/win_out" >"$work/win.shape"
diff -u "$work/linux.shape" "$work/win.shape" || fail "the Windows backup differs from the Linux one"
grep -q "^linked: " "$work/win.shape" || fail "no photo sits in two albums: the comparison of link groups saw nothing"
# The sample has hidden photos, favourites and a burst: the comparison covers their folders too.
for folder in _Hidden _Favorites; do
  [ -n "$(ls -A "$work/win_out/$folder" 2>/dev/null)" ] || fail "the Windows backup has no $folder with photos in it"
done
ls -d "$work/win_out/_Unsorted"/*/*/"Burst "* >/dev/null 2>&1 || fail "the Windows backup has no burst folder"
# The hidden photo, the original and its edit, only in the hidden folder, which Explorer does not
# show (nor the cache).
for file in "$secret" "PhotoData/Mutations/${secret%.*}/Adjustments/FullSizeRender.heic"; do
  names=$(cd "$work/win_out" && find . -path ./_cache_DCIM -prune -o -samefile "_cache_DCIM/$file" -print)
  [ -n "$names" ] || fail "the hidden photo's $file is in no folder of the Windows backup"
  grep -qv '^\./_Hidden/[^/]*$' <<<"$names" && fail "the hidden photo's $file is outside _Hidden: $names"
done
ls "$work/win_out/_Hidden"/*_edited.* >/dev/null 2>&1 || fail "the hidden folder of the Windows backup has no edit"
for folder in _Hidden _cache_DCIM; do
  flags=$(/usr/lib/wine/wine64 cmd /c attrib "$(windows_path "$work/win_out/$folder")" </dev/null 2>/dev/null | tr -d '\r')
  [[ ${flags%%Z:*} == *H* ]] || fail "$folder of the Windows backup does not have the hidden attribute: $flags"
done
for text in "$work/win_out"/*.txt "$work/win_out/_album_state.json"; do
  [ -f "$text" ] || continue
  [ "$(tr -cd '\n' <"$text" | wc -c)" -eq "$(grep -c $'\r$' "$text")" ] || fail "not every line of $text ends with CR LF"
done

# Over the complete cache nothing is fetched or written again: every file in the cache and the
# album folders keeps its identity, size and time (the reports and the state file at the top are
# written anew by every run).
stored_files() { (cd "$work/win_out" && find . -mindepth 2 -type f -printf '%i %s %T@ %P\n' | sort -k4); }
stored_files >"$work/before"
status=0
run_win --out "$(windows_path "$work/win_out")" --lang en || status=$?
[ $status -eq 0 ] || fail "the second album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"
stored_files >"$work/after"
diff -u "$work/before" "$work/after" || fail "the second backup changed files that were complete"
echo "album_export.exe backed up the simulated phone as the Linux build does ($(grep -c . "$work/win.shape") lines of shape), and again without fetching anything"
