#!/usr/bin/env bash
# album_export.exe under Wine flushes every file's data before it gives the file its final name,
# and the folder above every folder it makes after making it: a first backup into a folder on the
# test file system of the Linux build (powercut_fs), reached through Wine's drive Z:, which logs
# every flush, rename and new folder it sees. Wine maps FlushFileBuffers to fsync (of a folder's
# handle too) and MoveFileExW to rename. Skips (status 77) where that file system cannot be mounted.
# usage: wine_flush_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

powercut_fs=$linux_build/tools/powercut_fs/powercut_fs
if [ ! -x "$powercut_fs" ] || [ ! -e /dev/fuse ]; then
  echo "skipped: the Linux build has no powercut_fs (libfuse3-dev) or /dev/fuse is missing"
  exit 77
fi
make_phone "$work/phone" --seed 21 --items 40 --albums 20 --folders 6
serve_phone "$work/phone" --paired 0  # a phone that trusted this PC before

mkdir "$work/disk" "$work/mnt"
"$powercut_fs" --log "$work/fs.log" "$work/disk" "$work/mnt" >"$work/fs.out" 2>&1 &
fs_pid=$!
unmount() { kill -TERM "$fs_pid" 2>/dev/null || true; wait "$fs_pid" 2>/dev/null || true; }
trap 'unmount; cleanup' EXIT
for _ in $(seq 200); do grep -q mounted "$work/fs.out" && break; kill -0 "$fs_pid" 2>/dev/null || break; sleep 0.05; done
if ! grep -q mounted "$work/fs.out"; then
  echo "skipped: powercut_fs cannot mount here: $(cat "$work/fs.out")"
  exit 77
fi

status=0
run_win --out "$(windows_path "$work/mnt/out")" --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"
unmount

# Every rename from a partial or temporary file comes after a flush of that file, and the file was
# not written again in between (its every write goes through the name the log shows).
awk '
  $1 == "fsync" { flushed[$2] = 1 }
  $1 == "rename" && ($2 ~ /\.part$/ || $2 ~ /\.tmp$/) {
    named++
    if (!flushed[$2]) { print "renamed without a flush first: " $2 " -> " $3; bad = 1 }
    delete flushed[$2]
  }
  END {
    if (named < 30) { print "only " named " files took a final name: the check saw too little"; bad = 1 }
    exit bad
  }' "$work/fs.log" || fail "album_export.exe gives files their final names before their data reaches the disk"
# Every folder made in the cache has its name flushed in its parent after it was made (Windows does
# not write a new folder's name through as it does a rename).
awk '
  function parent(p) { sub(/\/[^\/]*$/, "", p); return p }
  $1 == "mkdir" && $2 ~ /^\/out\/_cache_DCIM\/DCIM/ { pending[parent($2)] = pending[parent($2)] " " $2; made++ }
  $1 == "fsyncdir" { delete pending[$2] }
  END {
    for (f in pending) { print "made without flushing its parent " f ":" pending[f]; bad = 1 }
    if (made < 2) { print "only " made " folders made in the cache: the check saw too little"; bad = 1 }
    exit bad
  }' "$work/fs.log" || fail "album_export.exe makes folders whose names may not survive a power cut"
grep -q '^rename /out/_cache_DCIM/DCIM/.*\.part ' "$work/fs.log" || fail "no photo went through the file system: $(head "$work/fs.log")"
echo "album_export.exe flushed each of $(grep -c '^rename .*\.\(part\|tmp\) ' "$work/fs.log") files before naming it"
