#!/usr/bin/env bash
# album_export.exe under Wine with two phones attached, of which only the first trusted this PC
# before: --list-devices names the first and says that the second waits for "Trust", and a backup
# of the first (--udid) runs inside TLS without ever asking the second or pairing anew.
# usage: wine_two_phones_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

first=00008110-000D0E0751A00001
second=00008110-000D0E0751A00002
make_phone "$work/mum" --seed 3 --items 24 --albums 20
make_phone "$work/kid" --seed 4 --items 24 --albums 20
serve_phone "$work/mum" --root "$work/kid" --name "Mum's iPhone" --name "Kid's iPhone" --paired 0 \
  --control-tcp 127.0.0.1:0
open_control

run_win --list-devices --lang en || fail "--list-devices failed: $(cat "$work/win.out" "$work/win.err")"
out=$(tr -d '\r' <"$work/win.out")
grep -qF "Attached iPhones: 2" <<<"$out" || fail "not both phones: $out"
grep -qF "   Mum's iPhone / iOS 16.7.2 / $first" <<<"$out" || fail "the trusted phone is not named: $out"
grep -qF "   $second (waiting for \"Trust\": unlock it and tap \"Trust\")" <<<"$out" ||
  fail "the untrusted phone is not shown as waiting for Trust: $out"

dialogs=$(counter trust.dialogs 1)
run_win --out "$(windows_path "$work/out")" --udid "$first" --lang en ||
  fail "the backup of the trusted phone failed: $(cat "$work/win.out" "$work/win.err")"
[ "$(counter trust.dialogs 1)" = "$dialogs" ] || fail "the backup asked the other phone for Trust"
[ "$(counter lockdown.Pair 0)" = 0 ] || fail "the trusted phone was paired again"
[ "$(counter tls.TLSv1.2 0)" -ge 1 ] || fail "no session inside TLS 1.2: $(control counters 0)"
grep -qF "Trust This Computer" "$work/win.out" && fail "the backup asked for Trust: $(cat "$work/win.out")"
[ -d "$work/out/_cache_DCIM/DCIM" ] || fail "nothing was backed up: $(cat "$work/win.out")"
echo "album_export.exe listed a trusted and an untrusted phone and backed up the trusted one over $USBMUXD_SOCKET_ADDRESS"
