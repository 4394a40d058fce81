#!/usr/bin/env bash
# album_export.exe under Wine with a phone file of 4 GiB and 12,345 bytes (sparse on the phone's
# side) and an empty one, both in two albums: the cable comes out while the large file's last
# chunk, past 4 GiB, is on its way and goes back in 1.5 s later; the same run waits, resumes at
# 4 GiB and ends complete. Both files end up whole in the cache and in their album folders, the run
# after that fetches nothing, and --verify passes.
# usage: wine_large_files_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

four_gib=4294967296
large_size=$((four_gib + 12345))

make_phone "$work/phone" --seed 9 --items 24 --albums 20 --cloud-only 0
serve_phone "$work/phone" --paired 0 --control-tcp 127.0.0.1:0  # trusted this PC before
open_control

# A small backup by the Linux build tells which photos sit in two albums (three names in all).
run_linux --out "$work/linux_out" --lang en || fail "album_export --out failed: $(cat "$work/linux.err")"
mapfile -t shared < <(cd "$work/linux_out/_cache_DCIM" && find DCIM -type f -links +2 | LC_ALL=C sort | head -2)
[ ${#shared[@]} -eq 2 ] || fail "the sample has too few photos in two albums"
large=${shared[0]}
empty=${shared[1]}
# Holes but for a marked head and the bytes around 4 GiB, so that data put at an offset cut to
# 32 bits shows in the comparison.
truncate -s "$large_size" "$work/phone/$large"
head -c 65536 /dev/urandom | dd of="$work/phone/$large" conv=notrunc status=none
head -c $((65536 + 12345)) /dev/urandom | dd of="$work/phone/$large" bs=65536 seek=$((four_gib / 65536 - 1)) \
  conv=notrunc status=none
: >"$work/phone/$empty"

# The run reads the database set, then the DCIM files in listing order (one folder here), then the
# edits' renders.
phone_bytes=0
for f in "$work"/phone/PhotoData/Photos.sqlite{,-wal,-shm}; do
  [ -f "$f" ] && phone_bytes=$((phone_bytes + $(stat -c %s "$f")))
done
before_large=
while IFS= read -r f; do
  [ "$f" = "$large" ] && before_large=$phone_bytes
  phone_bytes=$((phone_bytes + $(stat -c %s "$work/phone/$f")))
done < <(cd "$work/phone" && find DCIM -type f | LC_ALL=C sort)
# Then the renders of the edited photos that a backup fetches, as the Linux one did.
while IFS= read -r f; do
  phone_bytes=$((phone_bytes + $(stat -c %s "$work/phone/$f")))
done < <(cd "$work/linux_out/_cache_DCIM" && find PhotoData/Mutations -type f -name 'FullSizeRender.*' 2>/dev/null)

# The cable comes out 6000 bytes into the large file's last chunk: that chunk is dropped and the
# copy resumes at exactly 4 GiB, where an offset cut to 32 bits would be 0.
read_start=$(counter afc.read_payload_bytes)
seeks_start=$(counter afc.FileRefSeek)
control unplug 0 after-bytes $((before_large + four_gib + 6000)) replug-after 1500 >/dev/null
(cd "$work/win" && exec /usr/lib/wine/wine64 ./album_export.exe --out "$(windows_path "$work/win_out")" --lang en) \
  >"$work/win.out" 2>"$work/win.err" 3>&- &
win_pid=$!
for _ in $(seq 600); do
  [ "$(counter unplugs)" -ge 1 ] && break
  kill -0 $win_pid 2>/dev/null || break
  sleep 0.2
done
[ "$(counter unplugs)" -eq 1 ] || fail "the cable never came out: $(cat "$work/win.out" "$work/win.err")"
# What is left after the replug takes seconds; a program still running after a minute is stuck on
# the dead connection.
for _ in $(seq 300); do
  kill -0 $win_pid 2>/dev/null || break
  sleep 0.2
done
if kill -0 $win_pid 2>/dev/null; then
  kill -KILL $win_pid
  { wait $win_pid; } 2>/dev/null || true
  fail "album_export.exe was still running a minute after the unplug: $(tail -c 2000 "$work/win.out")"
fi
status=0
wait $win_pid || status=$?
[ $status -eq 0 ] || fail "album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"
grep -qF "🔌 Lost connection to the iPhone" "$work/win.out" || fail "the run never saw the cable come out: $(cat "$work/win.out")"
grep -qF "🔌 Reconnected. Resuming" "$work/win.out" || fail "the run never reconnected: $(cat "$work/win.out")"
cache=$work/win_out/_cache_DCIM
[ -f "$cache/$large" ] || fail "the large file is not in the cache: $(cat "$work/win.out" "$work/win.err")"
[ "$(stat -c %s "$cache/$large")" -eq "$large_size" ] || fail "the large file has $(stat -c %s "$cache/$large") bytes"
cmp "$work/phone/$large" "$cache/$large" || fail "the large file's copy differs from the phone's"
[ -f "$cache/$empty" ] && [ ! -s "$cache/$empty" ] || fail "the empty file is not in the cache as an empty file"
for f in "$large" "$empty"; do
  links=$(stat -c %h "$cache/$f")
  [ "$links" -ge 3 ] || fail "$f has $links names, not the cache's and two albums'"
done
# One seek, to 4 GiB: every file once, and again only the 6000 bytes of the dropped chunk that
# went out before the unplug.
seeks=$(( $(counter afc.FileRefSeek) - seeks_start ))
[ $seeks -eq 1 ] || fail "the large file was resumed $seeks times, not once"
# The sessions ran inside TLS, the reconnection's too, on the record the phone already knew.
[ "$(counter lockdown.Pair)" = 0 ] || fail "the reconnection paired anew"
[ "$(counter tls.TLSv1.2)" -ge 2 ] || fail "not every session ran inside TLS: $(control counters 0)"
read=$(( $(counter afc.read_payload_bytes) - read_start ))
[ "$read" -eq $((phone_bytes + 6000)) ] ||
  fail "the phone sent $read bytes, not its $phone_bytes and the 6000 of the dropped chunk"

# The run after that finds both complete: no file is fetched or written again.
stored_files() { (cd "$work/win_out" && find . -mindepth 2 -type f -printf '%i %s %T@ %P\n' | sort -k4); }
stored_files >"$work/before"
read_before=$(counter afc.read_payload_bytes)
status=0
run_win --out "$(windows_path "$work/win_out")" --lang en || status=$?
[ $status -eq 0 ] || fail "the second album_export.exe --out exited with $status: $(cat "$work/win.out" "$work/win.err")"
grep -q " 0 new downloads" "$work/win.out" || fail "the second run downloaded again: $(cat "$work/win.out")"
[ "$(counter afc.read_payload_bytes)" -eq "$read_before" ] || fail "the second run read file data from the phone"
stored_files >"$work/after"
diff -u "$work/before" "$work/after" || fail "the second backup changed files that were complete"

# --verify reads the large copy whole under Windows' file calls and finds its recorded hash.
status=0
run_win --out "$(windows_path "$work/win_out")" --verify --lang en || status=$?
[ $status -eq 0 ] || fail "album_export.exe --verify exited with $status: $(cat "$work/win.out" "$work/win.err")"
echo "album_export.exe fetched a file of $large_size bytes, resuming it at 4 GiB, and an empty one"
