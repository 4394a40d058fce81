#!/usr/bin/env bash
# Output folders as a user types them, under Wine: a name that ends in a dot or a space (which no
# other Windows program could open) is refused before anything is made, in the run's language; a
# network share and a folder deeper than 260 characters are backed up whole; and a drive that goes
# away during the download is waited for and the backup ends complete once it is back.
# usage: wine_destinations_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"
drive_link=$WINEPREFIX/dosdevices/q:
trap 'rm -f "$drive_link"; cleanup' EXIT

make_phone "$work/phone" --seed 5 --items 30 --albums 20 --min-size 200000 --max-size 300000
# About 7 MB at 1 MB/s: the download runs long enough to pull the drive in its middle.
serve_phone "$work/phone" --paired 0 --fault "throttle 0 1000000"  # trusted this PC before
run_linux --out "$work/linux_out" --lang en || fail "album_export --out failed: $(cat "$work/linux.err")"

# Every folder and file below the scratch folder but the programs' and the phone's folders, the
# Linux backup and the test's own files at the top, for "nothing was made".
made_files() {
  (cd "$work" && find . -mindepth 1 \( -path ./win -o -path ./linux -o -path ./phone -o -path ./linux_out \) -prune \
     -o \( -type f -not -path './*/*' \) -o -print | sort)
}

# refused <expected text> <arguments...>: the run ends with status 1, says the text, makes nothing.
refused() {
  local expected=$1 status=0
  shift
  made_files >"$work/made_before"
  run_win "$@" || status=$?
  [ $status -eq 1 ] || fail "album_export.exe $* exited with $status, not 1: $(cat "$work/win.out" "$work/win.err")"
  grep -qF "$expected" "$work/win.out" "$work/win.err" || fail "album_export.exe $* did not say '$expected': $(cat "$work/win.out" "$work/win.err")"
  made_files >"$work/made_after"
  diff -u "$work/made_before" "$work/made_after" || fail "album_export.exe $* made files"
}

base=$(windows_path "$work")
refused "A folder name in the destination ends with a dot or a space: $base\\backup." --out "$base\\backup." --lang en
refused "保存先のフォルダ名が「.」か空白で終わっています: $base\\photos \\backup" --out "$base\\photos \\backup"
refused "A folder name in the destination ends with a dot or a space: $base\\photos..\\2024" \
  --out "$base\\photos..\\2024" --lang en

# A network share stays a network path. Wine has no network: it reads "\\server\share" as the
# Linux folder /server/share and makes neither hard links nor every file there, so a share named
# after the scratch folder shows only that the run works on the share's path, never on the same
# names on the working drive ("Z:\tmp\...", which a path read without its server would give).
share='\\tmp\'"$(basename "$work")"'\share_backup'
run_win --out "$share" --lang en || true
grep -qF "→ $share\_cache_DCIM" "$work/win.out" || fail "the run did not work on the share $share: $(cat "$work/win.out" "$work/win.err")"
if grep -qF "Z:\tmp\$(basename "$work")\share_backup" "$work/win.out" "$work/win.err"; then
  fail "the share was read as a folder on the working drive: $(cat "$work/win.out" "$work/win.err")"
fi

# Past the classic 260-character limit: the whole backup, as the Linux build makes it.
deep=$work/deep
for i in $(seq 16); do deep=$deep/folder_of_twenty_$i; done
[ "$(windows_path "$deep" | wc -c)" -gt 300 ] || fail "the deep folder is not past 300 characters"
run_win --out "$(windows_path "$deep")" --lang en || fail "the deep backup failed: $(cat "$work/win.out" "$work/win.err")"
diff -u <(shape_of "$work/linux_out") <(shape_of "$deep") || fail "the deep backup differs from the Linux one"

# A drive that goes away while photos download (an external drive that slept or came loose) and
# comes back: Wine's drive Q: is a link that the test takes away and puts back.
mkdir "$work/drive"
ln -s "$work/drive" "$drive_link"
run_win --out 'Q:\backup' --lang en &
run=$!
for _ in $(seq 600); do
  [ "$(find "$work/drive/backup/_cache_DCIM" -type f 2>/dev/null | wc -l)" -ge 3 ] && break
  sleep 0.1
done
rm "$drive_link"
for _ in $(seq 600); do
  grep -qF "The destination is no longer available: Q:\\backup" "$work/win.out" && break
  sleep 0.1
done
grep -qF "The destination is no longer available" "$work/win.out" || fail "the lost drive went unnoticed: $(cat "$work/win.out")"
ln -s "$work/drive" "$drive_link"
status=0
wait $run || status=$?
[ $status -eq 0 ] || fail "the backup over a returning drive exited with $status: $(cat "$work/win.out" "$work/win.err")"
grep -qF "The destination is back. Resuming" "$work/win.out" || fail "no word of the drive's return: $(cat "$work/win.out")"
diff -u <(shape_of "$work/linux_out") <(shape_of "$work/drive/backup") || fail "the backup over a returning drive differs from the Linux one"
echo "typed destinations: refused names, a share, a deep folder and a drive that came back all behaved"
