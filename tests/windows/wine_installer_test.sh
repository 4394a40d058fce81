#!/usr/bin/env bash
# The installer under Wine, as a user meets it. A silent install in Japanese puts both programs,
# the read-me (CR LF) and the uninstaller into %LOCALAPPDATA%\Programs, a Start menu entry named
# "Orvanel アルバムバックアップ" and an "Apps & features" entry; the installed command line and the
# installed window (driven by the keyboard under Xvfb) review the simulated phone; while the
# window runs, the uninstaller refuses to start. A silent uninstall removes the programs, the
# entry and the key and nothing else: two backups (one outside the install folder, one the user
# chose inside it), the settings and the database copy stay byte for byte. An English install is
# named "Orvanel Album Backup" (over a Japanese one, it renames the entry); uninstalled by hand,
# Enter on the question about the settings keeps them (No is the default), and "Yes" removes
# them and the database copy, still no backup.
# usage: wine_installer_test.sh <album_export-setup.exe> <Linux build folder>
setup=$1
linux_build=$2
source "$(dirname "$0")/wine_session.sh"
wine=/usr/lib/wine/wine64
version=$(sed -n 's/^#define AE_PRODUCT_VERSION_TEXT "\([^"]*\)".*/\1/p' "$(dirname "$0")/../../engine/run/version.rc.h")
zip=$(dirname "$setup")/album_export-win64.zip
[ -f "$setup" ] || fail "no installer at $setup (scripts/windows.sh builds it)"
[ -f "$zip" ] || fail "no $zip beside the installer"

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvanelAlbumBackup'
name_ja="Orvanel アルバムバックアップ"
name_en="Orvanel Album Backup"
program_files=(album_export_gui.exe album_export.exe README.txt uninstall.exe)

# A Windows folder of the current user, and its Linux path.
user_folder() { $wine cmd /c echo "%$1%" | tr -d '\r'; }
linux_path() { $wine winepath -u "$1" | tr -d '\r'; }
install_win="$(user_folder LOCALAPPDATA)\\Programs\\OrvanelAlbumBackup"
install_dir=$(linux_path "$install_win")
programs=$(linux_path "$(user_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
case $install_dir in /*/Programs/OrvanelAlbumBackup) ;; *) fail "unexpected install folder '$install_dir'" ;; esac

# What an install leaves in this prefix; a run that was killed may have left one behind.
remove_install() {
  rm -rf "$install_dir"
  rm -f "$programs/$name_ja.lnk" "$programs/$name_en.lnk"
  $wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
}
key_exists() { $wine reg query "$uninstall_key" >/dev/null 2>&1; }

gui_pid= uninstaller_pid= xvfb_pid=
stop() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
# The programs on the X server end with it.
trap 'stop "$gui_pid"; stop "$uninstaller_pid"; stop "$xvfb_pid"; remove_install; cleanup' EXIT
remove_install

# ---- The simulated phone, with devsim's control commands on a coprocess -------------------------
make_phone "$work/phone" --seed 5 --items 30 --albums 20 --folders 6
coproc DEVSIM { exec "$linux_build/tools/devsim/devsim" --root "$work/phone" --paired 0 --tcp 127.0.0.1:0 --control - 2>"$work/devsim.log"; }
devsim_pid=$DEVSIM_PID
exec {to_devsim}>&"${DEVSIM[1]}" {from_devsim}<&"${DEVSIM[0]}"
address=
while [ -z "$address" ] && read -r -t 10 line <&$from_devsim; do
  address=$(sed -n 's/^devsim: listening on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' <<<"$line")
done
[ -n "$address" ] || fail "devsim did not come up: $(cat "$work/devsim.log")"
export USBMUXD_SOCKET_ADDRESS=$address
# phone_counters: the phone's request and connection counters, one "name=value" a line.
phone_counters() {
  local reply
  echo "counters 0" >&$to_devsim
  read -r -t 10 reply <&$from_devsim || return 1
  tr ' ' '\n' <<<"${reply#ok }"
}
# counter <name> <counters>
counter() { sed -n "s/^$1=//p" <<<"$2" | grep . || echo 0; }

# ---- The X server for the window and the uninstaller's pages ----------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
screen=:$(cat "$work/display")
# on_screen <program> <arguments>: a program with windows, on a Wine desktop of its own on that
# screen. The prefix's default desktop is the other tests': its graphics driver (and display) is
# chosen by whichever program starts it, and every program on it uses that one. The desktop's
# name is this run's, since a desktop lives on while any program is still on it.
# Waits until the desktop's last window has closed; its programs end with the X server.
on_screen() { DISPLAY=$screen $wine explorer "/desktop=InstallerTest$$,1280x1024" "$@" >>"$work/screen.log" 2>&1; }
# visible_windows <title pattern>: the X windows whose title matches, one id a line.
visible_windows() { DISPLAY=$screen xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
# shown: the titles of the windows on the screen, for a failure's message.
shown() { echo "windows shown: $(for w in $(visible_windows .); do DISPLAY=$screen xdotool getwindowname "$w"; done | paste -sd '|')"; }
# wait_for <seconds> <command...>: polls the command until it succeeds.
wait_for() {
  local deadline=$(( SECONDS + $1 ))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
# press <window> <keys...>: the window takes the keyboard focus, then the keys go to it.
press() { DISPLAY=$screen xdotool windowfocus --sync "$1" && DISPLAY=$screen xdotool key "${@:2}"; }

# ---- Installing ---------------------------------------------------------------------------------
# A Japanese system, from a locale made here, so that the test needs none installed.
mkdir "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null || [ -d "$work/locale/ja_JP.UTF-8" ] \
  || fail "cannot make the ja_JP.UTF-8 locale (package locales)"
ja=(env LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8)
en=(env LC_ALL=C.UTF-8)

# reg_value <name>: a value of the uninstall key as "exported": a string unquoted and unescaped,
# a number as dword:XXXXXXXX.
reg_value() {
  sed -n "s/^\"$1\"=//p" "$work/key.txt" | sed -E 's/^"(.*)"$/\1/; s/\\(.)/\1/g'
}

# check_install <shortcut name>: what a silent install must have made.
check_install() {
  local name=$1
  [ "$(cd "$install_dir" && ls | sort)" = "$(printf '%s\n' "${program_files[@]}" | sort)" ] \
    || fail "the install folder holds: $(ls "$install_dir")"
  rm -rf "$work/zip" && mkdir "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$zip")
  for file in album_export_gui.exe album_export.exe README.txt; do
    cmp -s "$work/zip/$file" "$install_dir/$file" || fail "the installed $file is not the one in the zip"
  done
  [ "$(grep -c . "$install_dir/README.txt")" -eq "$(grep -c $'\r$' "$install_dir/README.txt")" ] \
    || fail "not every line of the installed README.txt ends with CR LF"

  local shortcut="$programs/$name.lnk"
  [ -f "$shortcut" ] || fail "no Start menu entry '$name.lnk': $(ls "$programs")"
  strings -a -el "$shortcut" | grep -F "$install_win\\album_export_gui.exe" >/dev/null \
    || fail "the Start menu entry does not start $install_win\\album_export_gui.exe"
  [ "$(ls "$programs" | grep -c '^Orvanel')" -eq 1 ] || fail "Start menu entries: $(ls "$programs")"

  $wine reg export "$uninstall_key" "$(windows_path "$work/key.reg")" /y >/dev/null 2>&1 \
    || fail "no uninstall key $uninstall_key"
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' >"$work/key.txt"
  local expected
  for expected in "DisplayName=$name" "DisplayVersion=$version" "Publisher=Orvanel" \
      "DisplayIcon=$install_win\\album_export_gui.exe,0" "InstallLocation=$install_win" \
      "UninstallString=\"$install_win\\uninstall.exe\"" "QuietUninstallString=\"$install_win\\uninstall.exe\" /S" \
      "NoModify=dword:00000001" "NoRepair=dword:00000001"; do
    [ "$(reg_value "${expected%%=*}")" = "${expected#*=}" ] \
      || fail "uninstall key: ${expected%%=*} is '$(reg_value "${expected%%=*}")', not '${expected#*=}'"
  done
  # The size Windows shows: that of the installed files, in KiB (each file rounded up).
  local size_kib bytes
  size_kib=$(( 16#$(reg_value EstimatedSize | sed 's/^dword://') ))
  bytes=$(( $(cd "$install_dir" && stat -c %s album_export_gui.exe album_export.exe README.txt | paste -sd+) ))
  [ $(( size_kib * 1024 )) -ge "$bytes" ] && [ $(( size_kib * 1024 )) -le $(( bytes + 3 * 1024 )) ] \
    || fail "EstimatedSize is $size_kib KiB for $bytes bytes of programs"
}

# wait_uninstalled: the uninstaller copies itself into a temporary folder and returns at once;
# removing the key is its last step.
wait_uninstalled() {
  wait_for 60 eval '! key_exists' || fail "the uninstall key is still there after 60 s"
  wait_for 10 test ! -e "$install_dir/uninstall.exe" || fail "uninstall.exe is still there"
}

# snapshot <folder>: every folder below it, and every file with its bytes' checksum.
snapshot() {
  (cd "$1" && { find . -mindepth 1 -type d -printf 'folder %P\n'; find . -type f -exec sha1sum {} + | sed 's|  \./| |'; } | sort)
}

# installed <arguments>: the installed album_export.exe, started in its folder as a user would.
installed() { (cd "$install_dir" && $wine ./album_export.exe "$@") >"$work/cli.out" 2>"$work/cli.err"; }

"${ja[@]}" $wine "$setup" /S || fail "the silent install exited with $?"
check_install "$name_ja"

# ---- The installed command line reviews the phone -----------------------------------------------
installed --list --lang en || fail "the installed album_export.exe --list exited with $?: $(cat "$work/cli.out" "$work/cli.err")"
grep -q "Test iPhone" "$work/cli.out" || fail "no phone name in the review: $(cat "$work/cli.out")"
cmp -s "$work/phone/PhotoData/Photos.sqlite" "$install_dir/$PHONE_DB" \
  || fail "the installed command line did not fetch the phone's database into the install folder"
# The window must fetch its own copy and write its own diagnostics.
rm -r "$install_dir/_photos_db" "$install_dir"/_*.txt

# ---- The installed window reviews the phone, by the keyboard -----------------------------------
# Started as its Start menu entry starts it: in its folder.
(cd "$install_dir" && on_screen "$install_win\\album_export_gui.exe") &
gui_pid=$!
wait_for 60 eval '[ -n "$(visible_windows "^$name_ja\$")" ]' \
  || fail "the installed window did not open; $(shown); $(cat "$work/screen.log")"
window=$(visible_windows "^$name_ja\$" | head -1)
# Step 1, the connection check, has its button focused at the start. It has ended once the phone
# has served the file service it started and every connection is closed again.
services=$(counter lockdown.StartService "$(phone_counters)")
press "$window" space
check_ended() {
  local now
  now=$(phone_counters) || return 1
  [ "$(counter lockdown.StartService "$now")" -gt "$services" ] &&
    [ "$(counter connections.opened "$now")" -eq "$(counter connections.closed "$now")" ]
}
wait_for 60 check_ended || fail "the window's connection check did not reach the phone (no keyboard input?)"
# The window takes the check's end from its queue within 100 ms and focuses step 2's button.
sleep 1
press "$window" space
# The review's last step writes the media-type diagnostics beside the database copy.
diagnostics() { compgen -G "$install_dir/_*.txt" >/dev/null; }
wait_for 120 diagnostics || fail "the window's review did not end with the media-type diagnostics"
cmp -s "$work/phone/PhotoData/Photos.sqlite" "$install_dir/$PHONE_DB" \
  || fail "the window's review did not fetch the phone's database into the install folder"
# While the window runs, the uninstaller refuses and removes nothing ("_?=" runs it in place, and
# waits for it).
status=0
$wine "$install_dir/uninstall.exe" /S "_?=$install_win" || status=$?
[ $status -ne 0 ] || fail "the uninstaller went ahead while the window was open"
for file in "${program_files[@]}"; do [ -f "$install_dir/$file" ] || fail "the refused uninstall removed $file"; done
key_exists || fail "the refused uninstall removed the uninstall key"
[ -f "$programs/$name_ja.lnk" ] || fail "the refused uninstall removed the Start menu entry"
# The review ended with the diagnostics; the window, which reads its queue every 100 ms, has taken
# that in while the uninstaller ran: it closes without asking.
press "$window" alt+F4
wait_for 30 eval '[ -z "$(visible_windows "^$name_ja\$")" ]' || fail "the window did not close on Alt+F4"
wait "$gui_pid" || fail "the window exited with $?: $(cat "$work/screen.log")"
gui_pid=

# ---- The user's data, then a silent uninstall ---------------------------------------------------
outside=$work/backup
inside="$install_dir/iPhone backup"
installed --out "$(windows_path "$outside")" || fail "the backup outside failed: $(cat "$work/cli.out" "$work/cli.err")"
installed --out "$install_win\\iPhone backup" || fail "the backup inside failed: $(cat "$work/cli.out" "$work/cli.err")"
[ -d "$inside/_cache_DCIM" ] || fail "no backup inside the install folder"
printf '{\r\n "lang": "ja"\r\n}\r\n' >"$install_dir/_settings.json"
printf 'CREATE TABLE t(x);\r\n' >"$install_dir/schema_dump.txt"
snapshot "$outside" >"$work/outside"
# Everything in the install folder but the programs is the user's.
user_data() { snapshot "$install_dir" | grep -vE "^[0-9a-f]{40} ($(IFS='|'; echo "${program_files[*]}"))\$"; }
user_data >"$work/user_data"
snapshot "$inside" >"$work/inside"
grep -q " $PHONE_DB$" "$work/user_data" || fail "no database copy before the uninstall"
grep -q " _settings.json$" "$work/user_data" || fail "no settings before the uninstall"

# check_uninstalled <shortcut name> <what stays>: the programs, the entry and the key are gone; the
# backups are as they were, and the install folder holds exactly what stays.
check_uninstalled() {
  for file in "${program_files[@]}"; do [ ! -e "$install_dir/$file" ] || fail "$file is still installed"; done
  [ ! -e "$programs/$1.lnk" ] || fail "the Start menu entry '$1' is still there"
  snapshot "$outside" | diff -u "$work/outside" - || fail "the uninstall changed the backup outside the install folder"
  snapshot "$inside" | diff -u "$work/inside" - || fail "the uninstall changed the backup inside the install folder"
  snapshot "$install_dir" | diff -u "$2" - || fail "the uninstall left the install folder otherwise than expected"
}

$wine "$install_dir/uninstall.exe" /S || fail "the silent uninstall exited with $?"
wait_uninstalled
check_uninstalled "$name_ja" "$work/user_data"

# ---- English installs, uninstalled by hand ------------------------------------------------------
# uninstall_by_hand <key>: the uninstaller as a user runs it: its first page confirmed with Enter,
# the question about the settings answered with the key, its last page closed with Enter.
uninstall_by_hand() {
  local title="^$name_en Uninstall ?\$" first question
  on_screen "$install_win\\uninstall.exe" &
  uninstaller_pid=$!
  wait_for 60 eval '[ -n "$(visible_windows "$title")" ]' || fail "the uninstaller's window did not open; $(shown); $(cat "$work/screen.log")"
  first=$(visible_windows "$title")
  press "$first" Return
  wait_for 30 eval '[ "$(visible_windows "$title" | wc -l)" -eq 2 ]' || fail "the uninstaller asked nothing about the settings; $(shown)"
  question=$(visible_windows "$title" | grep -vx "$first")
  press "$question" "$1"
  wait_uninstalled
  press "$first" Return
  wait_for 30 eval '[ -z "$(visible_windows "$title")" ]' || fail "the uninstaller's last page did not close"
  wait "$uninstaller_pid" || fail "the uninstaller exited with $?: $(cat "$work/screen.log")"
  uninstaller_pid=
}
install_in_english() {
  "${en[@]}" $wine "$setup" /S || fail "the English silent install exited with $?"
  [ "$(ls "$programs" | grep '^Orvanel')" = "$name_en.lnk" ] || fail "Start menu entries: $(ls "$programs")"
  for file in "${program_files[@]}"; do [ -f "$install_dir/$file" ] || fail "the English install has no $file"; done
}

# Over a Japanese install, whose entry it renames; then Enter takes the question's default: the
# settings stay.
"${ja[@]}" $wine "$setup" /S || fail "the Japanese silent install exited with $?"
install_in_english
uninstall_by_hand Return
check_uninstalled "$name_en" "$work/user_data"

# "Yes" removes the settings, the schema dump, the diagnostics and the database copy, no backup.
install_in_english
uninstall_by_hand y
snapshot "$install_dir" | grep -E " iPhone backup(/|$)" >"$work/backup_only"
check_uninstalled "$name_en" "$work/backup_only"
[ "$(ls "$install_dir")" = "iPhone backup" ] || fail "the install folder holds: $(ls "$install_dir")"
echo "installed in Japanese and English, reviewed the simulated phone from the installed command line and window, uninstalled three ways: no backup touched"
