#!/usr/bin/env bash
# Builds Qt's qtbase 6.4.2 as static x86_64-w64-mingw32 libraries for the Windows window, from the
# tarball in the folder given as $1 (checked against its SHA256SUMS first), with Debian's own Qt 6
# as the host tools. Only what the window and its tests use: Core, Gui, Widgets, Test, the Windows
# platform plugin (and the offscreen one for tests) and the Windows styles. The result lives in a
# cache folder outside the clone, keyed by the tarball's checksum, the patches and this recipe, so
# only the first run pays for it (about a quarter of an hour on two quiet cores). No ccache: the
# finished Qt is cached whole, and its objects would only push the program's own out of ccache.
# AE_JOBS sets the number of compile jobs (2 by default). Prints the prefix on stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tarballs=$(cd "${1:?usage: qt.sh <third_party folder>}" && pwd)
tarball=qt6-base_6.4.2+dfsg.orig.tar.xz
host=x86_64-w64-mingw32

listed_sum() { awk -v want="$tarball" '$2 == want' "$tarballs/SHA256SUMS"; }
# Refuse a tarball whose checksum differs from the list: it is code we are about to run.
[ -n "$(listed_sum)" ] || { echo "qt: $tarballs/SHA256SUMS does not list $tarball" >&2; exit 1; }
(cd "$tarballs" && listed_sum | sha256sum --check --strict --quiet) \
  || { echo "qt: $tarballs/$tarball does not match its checksum" >&2; exit 1; }

key=$( { listed_sum; cat "$here"/patches/qtbase-*.patch "$0"; } | sha256sum | cut -c1-16)
cache=${AE_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/album_export/win64-deps}
prefix=$cache/qt-$key
mkdir -p "$cache"
# One build at a time: a second caller waits for the first and then finds its result.
exec 9>"$cache/qt-$key.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
log=$work/log
# Progress and failures go to stderr (fd 3), the prefix alone to stdout (fd 4): callers capture it.
exec 3>&2 4>&1 1>"$log" 2>&1
fail() { echo "qt: ${step:-the build} failed; the end of its log:" >&3; tail -40 "$log" >&3; exit 1; }
trap 'fail' ERR
say() { step=$1; echo "qt: $1" >&3; }

say "unpacking"
tar -xf "$tarballs/$tarball" -C "$work"
cd "$work/qtbase-everywhere-src-6.4.2"
for p in "$here"/patches/qtbase-6.4.2-*.patch; do patch -p1 --quiet < "$p"; done

cat > "$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
EOF

features_off=(network sql dbus printsupport concurrent xml opengl vulkan tabletevent jpeg gif direct2d1_1
              system_zlib system_pcre2 system_png system_freetype system_harfbuzz system_doubleconversion
              # Widgets and text features the window never shows: each is compile time paid for nothing.
              graphicsview graphicseffect mdiarea calendarwidget datetimeedit dial lcdnumber fontdialog
              colordialog wizard undocommand undogroup undostack undoview dockwidget toolbox splashscreen
              keysequenceedit syntaxhighlighter textbrowser columnview gestures scroller pdf textodfwriter
              textmarkdownreader textmarkdownwriter islamiccivilcalendar jalalicalendar sharedmemory
              systemsemaphore)
# direct2d stays on: in 6.4 turning it off also drops the DirectWrite font engine.
features_on=(testlib png freetype harfbuzz direct2d style_windows style_fusion style_windowsvista)
feature_flags=()
for f in "${features_off[@]}"; do feature_flags+=("-DFEATURE_$f=OFF"); done
for f in "${features_on[@]}"; do feature_flags+=("-DFEATURE_$f=ON"); done

say "configuring"
# -O2 for every object, as Debian builds its packages: Qt would otherwise compile Core and Gui at
# -O3, which costs build time and buys a window that waits on the phone nothing.
cmake -S . -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON \
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$stage" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DINPUT_opengl=no "${feature_flags[@]}"
# A tarball without wintab and iaccessible2 (Debian removes them) builds only with tablet events off.
grep -q '^QT_FEATURE_tabletevent:INTERNAL=OFF' "$work/build/CMakeCache.txt"

say "building (about 1,000 steps; the count follows)"
ninja -C "$work/build" -j"${AE_JOBS:-2}" | tee -a "$log" \
  | awk '/^\[[0-9]+\/[0-9]+\]/ { gsub(/[][]/, "", $1); split($1, n, "/"); s = int(n[1] * 10 / n[2]); if (s != last) { last = s; print "qt: " n[1] "/" n[2]; fflush() } }' >&3
say "installing"
ninja -C "$work/build" install

say "done"
trap - ERR
# Qt's CMake files locate themselves relative to their folder; only the few absolute staging paths
# in its text files must name the final place.
grep -rlF "$stage" "$stage" --include='*.cmake' --include='*.pri' --include='*.prl' --include='*.pc' \
  | xargs -r sed -i "s|$stage|$prefix|g"
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
echo "$prefix" >&4
