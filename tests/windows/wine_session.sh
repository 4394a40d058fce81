# Sourced by the tests that run album_export.exe under Wine against the simulated phone of the
# Linux build: a scratch folder removed at the end, the phone served on loopback TCP (the way the
# Windows device library reaches the phone service), and both programs, each in a folder of its
# own since the application data folder is the executable's.
# Expects: linux_build (the Linux build folder) and, for run_win and run_linux, exe (album_export.exe).
set -euo pipefail
work=$(mktemp -d)
devsim_pid=
cleanup() {
  if [ -n "$devsim_pid" ]; then kill "$devsim_pid" 2>/dev/null || true; wait "$devsim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$*"; exit 1; }

# make_phone <folder> <samplelib options...>
make_phone() { "$linux_build/tools/samplelib/samplelib" --out "$1" "${@:2}" >/dev/null; }

# Where the programs keep the database copy of devsim's first phone (its default UDID).
PHONE_DB=_photos_db/00008110-000D0E0751A00001/Photos.sqlite

# serve_phone <folder> [devsim options...]: devsim on a free loopback port; the device library of
# both programs is pointed at it.
serve_phone() {
  "$linux_build/tools/devsim/devsim" --root "$1" --tcp 127.0.0.1:0 "${@:2}" >"$work/devsim.log" 2>&1 &
  devsim_pid=$!
  local address=
  for _ in $(seq 200); do
    address=$(sed -n 's/^devsim: listening on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$work/devsim.log")
    [ -n "$address" ] && break
    sleep 0.05
  done
  [ -n "$address" ] || fail "devsim did not come up: $(cat "$work/devsim.log")"
  export USBMUXD_SOCKET_ADDRESS=$address
}

# open_control: after serve_phone with --control-tcp 127.0.0.1:0, connects to devsim's control port
# on file descriptor 3 (devsim ends when it closes, at the latest with the test).
open_control() {
  local address
  address=$(sed -n 's/^devsim: control on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$work/devsim.log")
  [ -n "$address" ] || fail "devsim named no control port: $(cat "$work/devsim.log")"
  exec 3<>"/dev/tcp/${address%:*}/${address#*:}"
}

# control <command>: sends one control command and prints devsim's reply; fails on "error ...".
control() {
  local reply
  printf '%s\n' "$*" >&3
  IFS= read -r reply <&3 || fail "devsim closed the control connection"
  case $reply in ok*) printf '%s\n' "$reply" ;; *) fail "devsim refused '$*': $reply" ;; esac
}

# counter <name> [phone]: one of the phone's counters (0 when it has not counted yet).
counter() {
  control counters "${2:-0}" | tr ' ' '\n' | sed -n "s/^$1=//p" | grep . || echo 0
}

if [ -n "${exe:-}" ]; then
  mkdir "$work/win" "$work/linux"
  cp "$exe" "$work/win/album_export.exe"
  cp "$linux_build/engine/album_export" "$work/linux/album_export"
fi

# run_win <arguments>: album_export.exe under Wine; its output in $work/win.out and $work/win.err.
# Without open_control's descriptor: Wine's own processes would keep devsim's control connection.
run_win() { (cd "$work/win" && exec /usr/lib/wine/wine64 ./album_export.exe "$@") >"$work/win.out" 2>"$work/win.err" 3>&-; }
run_linux() { (cd "$work/linux" && ./album_export "$@") >"$work/linux.out" 2>"$work/linux.err"; }

# The Windows form of a Linux path, through Wine's drive Z: (the Linux root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Every file below a folder with its size and identity, one per line: "inode size relative/path".
files_of() { (cd "$1" && find . -type f -printf '%i %s %P\n' | sort -k3); }

# The shape of a backup: every file with its size, then every group of names that share one file.
# Text files are compared by their text, since Windows' rules change their bytes in two ways:
# - text files end their lines with CR LF;
# - album paths join their segments with "\" (in the reports, and in the state file, where JSON
#   writes each one doubled). Album names themselves never hold "\": it is sanitized away.
# The record of what the last backup read names the database copy by its path, which is each
# build's own: only its presence is compared.
shape_of() {
  local root=$1
  files_of "$root" | while read -r inode size rel; do
    case $rel in
      */_last_backup.json) echo "$rel" ;;
      *.txt) echo "$rel text $(tr -d '\r' <"$root/$rel" | sed 's|\\|/|g' | sha1sum | cut -c1-12)" ;;
      _album_state.json) echo "$rel text $(tr -d '\r' <"$root/$rel" | sed 's|\\\\|/|g' | sha1sum | cut -c1-12)" ;;
      *) echo "$rel $size" ;;
    esac
  done
  files_of "$root" | awk '{ names[$1] = names[$1] (names[$1] == "" ? "" : " = ") $3; count[$1]++ }
                          END { for (i in names) if (count[i] > 1) print "linked: " names[i] }' | sort
}
