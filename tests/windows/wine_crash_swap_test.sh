#!/usr/bin/env bash
# album_export.exe under Wine, ended hard after file-system changes spread over a backup that
# follows an exchange of two album names on the phone (every change is the Linux suite's part; a
# program start under Wine costs seconds): after each cut one more run ends with the tree of an
# uninterrupted run (the same names, sizes and groups of names that share one file), the photos
# of the two albums unmixed, and no staging folder or journal left.
# usage: wine_crash_swap_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

make_phone "$work/phone" --seed 14 --items 24 --albums 22 --folders 6
serve_phone "$work/phone" --paired 0  # a phone that trusted this PC before
photos_app() { "$linux_build/tools/photos_app/photos_app" --phone "$work/phone" "$@" >/dev/null; }

run_win --out "$(windows_path "$work/start")" --lang en || fail "the first backup failed: $(cat "$work/win.err")"
photos_app rename "家族旅行" swap
photos_app rename "🐶 Dogs 🐾" "家族旅行"
photos_app rename swap "🐶 Dogs 🐾"
run_win --list --lang en || fail "album_export.exe --list failed: $(cat "$work/win.err")"

# The tree as compared: names with sizes, then the groups of names that share one file.
shape_of() {
  files_of "$1" | awk '{ print $3, $2 }' | grep -v '^_album_state.json ' || true
  files_of "$1" | awk '{ names[$1] = names[$1] (names[$1] == "" ? "" : " = ") $3; count[$1]++ }
                       END { for (i in names) if (count[i] > 1) print "linked: " names[i] }' | sort
}
# backup_into <folder> [k]: a fresh copy of the starting tree backed up, ended after change k.
backup_into() {
  rm -rf "$1"
  cp -a "$work/start" "$1"
  if [ -n "${2:-}" ]; then
    ALBUM_EXPORT_TEST_CRASH_AFTER_CHANGES=$2 run_win --out "$(windows_path "$1")" --lang en
  else
    run_win --out "$(windows_path "$1")" --lang en
  fi
}

status=0
backup_into "$work/reference" || status=$?
[ $status -eq 0 ] || fail "the uninterrupted backup exited with $status: $(cat "$work/win.err")"
grep -q "renamed/moved: 家族旅行 → 🐶 Dogs 🐾" "$work/win.out" || fail "the backup followed no exchange: $(cat "$work/win.out")"
shape_of "$work/reference" >"$work/reference.shape"
dogs_before=$(cd "$work/start/🐶 Dogs 🐾" && ls | sort | sha1sum)

# The number of changes n: the hook ends a run after change k (exit status 9) only when k <= n.
ended_after() { local s=0; backup_into "$work/cut" "$1" || s=$?; [ $s -eq 9 ]; }
low=0 high=32
while ended_after $high; do low=$high high=$((high * 2)); [ $high -le 1024 ] || fail "more than 1024 changes"; done
while [ $((high - low)) -gt 1 ]; do
  mid=$(((low + high) / 2))
  if ended_after $mid; then low=$mid; else high=$mid; fi
done
n=$low
[ $n -gt 5 ] || fail "only $n changes: the hook saw too little"

cuts=$(for i in 0 1 2 3 4 5 6 7; do echo $((1 + i * n / 8)); done; echo "$n")
for k in $(echo "$cuts" | sort -nu); do
  status=0
  backup_into "$work/cut" "$k" || status=$?
  [ $status -eq 9 ] || fail "cut after change $k: exited with $status instead of being ended: $(cat "$work/win.err")"
  status=0
  run_win --out "$(windows_path "$work/cut")" --lang en || status=$?
  [ $status -eq 0 ] || fail "the run after the cut at change $k exited with $status: $(cat "$work/win.err")"
  shape_of "$work/cut" >"$work/cut.shape"
  diff -u "$work/reference.shape" "$work/cut.shape" >"$work/diff" || fail "cut at change $k: $(cat "$work/diff")"
  [ "$(cd "$work/cut/家族旅行" && ls | sort | sha1sum)" = "$dogs_before" ] || fail "cut at change $k: the albums are mixed"
  [ ! -e "$work/cut/_rename_tmp" ] && [ ! -e "$work/cut/_rename_journal.json" ] || fail "cut at change $k: staging left"
done
echo "album_export.exe ended after changes $(echo $cuts) of $n of a backup that follows an exchange of two album names, and the next run ended as an uninterrupted one"
