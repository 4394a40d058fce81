#!/usr/bin/env bash
# album_export.exe under Wine meeting a phone as a real one answers through Apple's mobile device
# service: a phone that never met this PC, tapped "Trust" 5 s after its first question (the record
# saved through the service and read back); a trust reset on the phone, whose closed handshake or
# InvalidHostID makes the program delete its record and pair again; a restarted phone that waits
# for its first unlock; "Don't Trust", which leaves no output folder; and a handshake the phone
# never answers, which the program cuts and explains.
# usage: wine_first_contact_test.sh <album_export.exe> <Linux build folder>
exe=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"

make_phone "$work/phone" --seed 3 --items 24 --albums 20
serve_phone "$work/phone" --control-tcp 127.0.0.1:0  # a phone that never met this PC
open_control

control trust-after 0 5000 >/dev/null
status=0
run_win --list --lang en || status=$?
[ $status -eq 0 ] || fail "--list against a new phone exited with $status: $(cat "$work/win.out" "$work/win.err")"
out=$(tr -d '\r' <"$work/win.out")
grep -qF '   🔌 Unlock the iPhone and tap "Trust" when it asks "Trust This Computer?"' <<<"$out" || fail "no Trust question: $out"
grep -qF '… waiting for "Trust" 0m0' <<<"$out" || fail "no waiting counter: $out"
grep -qF '   ✅ Connected to the iPhone' <<<"$out" || fail "it did not go on after the tap: $out"
[ "$(counter trust.dialogs)" = 1 ] || fail "the phone asked $(counter trust.dialogs) times"
[ "$(counter tls.TLSv1.2)" -ge 1 ] || fail "no session inside TLS 1.2: $(control counters 0)"

# The saved record opens the next run at once.
pairs=$(counter lockdown.Pair)
run_win --list --lang en || fail "a second --list failed: $(cat "$work/win.err")"
[ "$(counter lockdown.Pair)" = "$pairs" ] || fail "the second run paired again"

# "Reset Location & Privacy" on the phone: it closes the handshake of the PC it forgot.
control reset-trust 0 close-tls >/dev/null
control trust-after 0 0 >/dev/null
run_win --list --lang en || fail "--list after a trust reset failed: $(cat "$work/win.out" "$work/win.err")"
out=$(tr -d '\r' <"$work/win.out")
grep -qF "The iPhone no longer accepts this PC's pairing record" <<<"$out" || fail "no new pairing: $out"
[ "$(counter tls.closed)" = 1 ] || fail "the phone closed $(counter tls.closed) handshakes"

# The other form of a reset: the phone answers StartSession with InvalidHostID.
pairs=$(counter lockdown.Pair)
control reset-trust 0 invalid-host-id >/dev/null
run_win --list --lang en || fail "--list after an InvalidHostID failed: $(cat "$work/win.out" "$work/win.err")"
out=$(tr -d '\r' <"$work/win.out")
grep -qF "The iPhone no longer accepts this PC's pairing record" <<<"$out" || fail "no new pairing after InvalidHostID: $out"
[ "$(counter lockdown.Pair)" -gt "$pairs" ] || fail "InvalidHostID: the program did not pair again"

# A restarted phone waits for its first unlock: the run asks for it and goes on after it.
control restart 0 >/dev/null
(cd "$work/win" && exec /usr/lib/wine/wine64 ./album_export.exe --list --lang en) >"$work/win.out" 2>"$work/win.err" 3>&- &
run=$!
for _ in $(seq 400); do grep -qF "Please unlock the iPhone" "$work/win.out" 2>/dev/null && break; sleep 0.05; done
control unlock 0 >/dev/null
status=0
wait $run || status=$?
[ $status -eq 0 ] || fail "--list on a restarted phone exited with $status: $(cat "$work/win.out" "$work/win.err")"
out=$(tr -d '\r' <"$work/win.out")
grep -qF "   🔌 Please unlock the iPhone (waiting up to 5 min; you can also Stop)" <<<"$out" || fail "no unlock question: $out"
grep -qF '   ✅ Connected to the iPhone' <<<"$out" || fail "it did not go on after the unlock: $out"

# "Don't Trust": the run ends, and the output folder it was given is not made.
control trust-after 0 off >/dev/null
control reset-trust 0 >/dev/null
control unplug 0 >/dev/null
control replug 0 >/dev/null
control pair-record 0 drop >/dev/null
dialogs=$(counter trust.dialogs)
(cd "$work/win" && exec /usr/lib/wine/wine64 ./album_export.exe --out "$(windows_path "$work/out")" --lang en) \
  >"$work/win.out" 2>"$work/win.err" 3>&- &
run=$!
for _ in $(seq 400); do [ "$(counter trust.dialogs)" -gt "$dialogs" ] && break; sleep 0.05; done
control dont-trust 0 >/dev/null
status=0
wait $run || status=$?
[ $status -eq 1 ] || fail "Don't Trust: exit status $status: $(cat "$work/win.out" "$work/win.err")"
grep -qF "\"Don't Trust\" was chosen on the iPhone" "$work/win.err" || fail "no explanation: $(cat "$work/win.err")"
[ ! -e "$work/out" ] || fail "the output folder was made"

# A handshake that is never answered: cut after the limit, with the connection help.
control unplug 0 >/dev/null
control replug 0 >/dev/null
control pair-record 0 seed >/dev/null
control tls-stall 0 >/dev/null
status=0
run_win --list --lang en || status=$?
[ $status -eq 1 ] || fail "a stalled handshake: exit status $status: $(cat "$work/win.out" "$work/win.err")"
grep -qF "❌ Could not connect to the iPhone." "$work/win.err" || fail "no connection help: $(cat "$work/win.err")"
grep -qF "(no answer)" "$work/win.err" || fail "the detail does not say the phone gave no answer: $(cat "$work/win.err")"
echo "album_export.exe met a new phone, a trust reset, a restart, Don't Trust and a stalled handshake over $USBMUXD_SOCKET_ADDRESS"
