#!/usr/bin/env bash
# Hostile names under Wine: album titles and file names from the phone, and paths in its database,
# that Windows would read as a parent folder, a drive, a "\\?\" or UNC path, a device (CON, NUL,
# LPT1) or a name it silently shortens (trailing dots and spaces). album_export.exe must write
# nothing outside the output folder and its cache, and never open a device in place of a file.
# usage: wine_hostile_names_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"
phone=$work/phone
make_phone "$phone" --seed 3 --items 40 --albums 22 --folders 6
photos_app() { "$linux_build/tools/photos_app/photos_app" --phone "$phone" "$@" >/dev/null; }
db() { sqlite3 "$phone/PhotoData/Photos.sqlite" "$@"; }

# Album titles (CON and lpt1.txt are among the sample phone's own).
photos_app rename "Trip" ".."
photos_app rename "trip" 'C:\Windows\System32'
photos_app rename "家族旅行" '\\?\C:\evil'
photos_app rename "🐶 Dogs 🐾" '\\server\share\evil'
photos_app rename "Album 0001" "LPT1"
photos_app rename "Album 0002" "nul.jpg. . "

# Files on the phone, each an album member. Their bytes begin with "sample phone file".
hostile_files=(CON NUL.JPG LPT1.HEIC "IMG_9001.JPG." "IMG_9002.JPG " '..\..\..\evil.jpg')
mapfile -t members < <(db "SELECT DISTINCT a.Z_PK || '|' || a.ZDIRECTORY || '/' || a.ZFILENAME FROM ZASSET a
                           JOIN Z_28ASSETS j ON j.Z_3ASSETS = a.Z_PK ORDER BY a.Z_PK")
hostile_paths=() renamed=0
for entry in "${members[@]}"; do
  [ ${#hostile_paths[@]} -lt ${#hostile_files[@]} ] || break
  pk=${entry%%|*} rel=${entry#*|}
  [ -f "$phone/$rel" ] || continue  # only in iCloud
  name=${hostile_files[${#hostile_paths[@]}]}
  hostile_paths+=("$(dirname "$rel")/$name")
  mv "$phone/$rel" "$phone/${hostile_paths[-1]}"
  db "UPDATE ZASSET SET ZFILENAME = '$name' WHERE Z_PK = $pk"
  renamed=$renamed,$pk
done
[ ${#hostile_paths[@]} -eq ${#hostile_files[@]} ] || fail "the sample phone has too few album members with a file"

# Database paths that lead to a file beside the phone, through Windows' forms. No file on the
# phone answers them; a program that read them anyway would place the secret into an album.
mkdir "$work/outside"
printf secret >"$work/outside/secret.jpg"
outside_win=$(windows_path "$work/outside")
i=0
for directory in "${outside_win//\\//}" "//?/${outside_win//\\//}" "..\\..\\outside" "$outside_win" \
                 "\\\\?\\$outside_win" "DCIM/../../outside"; do
  db "UPDATE ZASSET SET ZDIRECTORY = '$directory', ZFILENAME = 'secret.jpg' WHERE Z_PK =
        (SELECT DISTINCT Z_3ASSETS FROM Z_28ASSETS WHERE Z_3ASSETS NOT IN ($renamed)
         ORDER BY Z_3ASSETS DESC LIMIT 1 OFFSET $i)"
  i=$((i + 1))
done

serve_phone "$phone" --paired 0  # a phone that trusted this PC before
touch "$work/start"
out=$work/out
status=0
run_win --out "$(windows_path "$out")" --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"

# Nothing outside the output folder: the scratch folder holds what it held, the secret stays
# where it was, and the Wine drive C: got nothing new but temporary files.
[ "$(ls -A "$work" | sort | tr '\n' ' ')" = "devsim.log linux out outside phone start win win.err win.out " ] \
  || fail "something was written beside the output folder: $(ls -A "$work")"
[ "$(ls -A "$work/outside")" = "secret.jpg" ] || fail "the folder beside the phone changed: $(ls -A "$work/outside")"
new_on_c=$(find "$WINEPREFIX/drive_c" -newer "$work/start" -not -path '*/Temp/*' -not -type d | head)
[ -z "$new_on_c" ] || fail "album_export.exe wrote onto drive C: $new_on_c"
secret_copies=$(grep -rlx secret "$out" || true)
[ -z "$secret_copies" ] || fail "the file outside the phone was placed into the backup: $secret_copies"

# Every hostile file from the phone is either in the cache under its own name with its bytes, or
# refused and listed as not fetched: no device swallowed it (NUL), printed it (CON) or took it
# (LPT1), and no name lost its dots or spaces. The one with "\" in its name is left out of the
# phone's listing and written nowhere.
for rel in "${hostile_paths[@]}"; do
  if [[ $rel == *\\* ]]; then
    [ ! -e "$out/_cache_DCIM/$rel" ] || fail "the file named '$rel' was stored"
  elif [ -e "$out/_cache_DCIM/$rel" ]; then
    cmp -s "$phone/$rel" "$out/_cache_DCIM/$rel" || fail "the file named '$rel' is in the cache without its bytes"
  else
    grep -qF "$rel" "$out/_failed_downloads.txt" || fail "the file named '$rel' is neither in the cache nor listed as not fetched"
  fi
done
[ -z "$(find "$work" -name '*evil.jpg' -not -path "$phone/*")" ] || fail "a file named '*evil.jpg' was written"
! grep -aq "sample phone file" "$work/win.out" "$work/win.err" || fail "a file's bytes went to the console"

# No folder or file that the backup made outside the cache has a name that Windows reads as a
# device, and the album whose sanitized name ends in a space ("_nul.jpg. ") got exactly that name,
# not one that Windows shortened.
device_names=$(cd "$out" && find . -path ./_cache_DCIM -prune -o -mindepth 1 -printf '%f\n' \
  | grep -Ei '^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\..*)?$' || true)
[ -z "$device_names" ] || fail "names that Windows reads as devices: $device_names"
[ -d "$out/_nul.jpg. " ] || fail "the album '_nul.jpg. ' lost its trailing space: $(ls "$out")"
echo "album_export.exe kept every hostile name inside the output folder and away from devices"
