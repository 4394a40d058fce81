#!/usr/bin/env bash
# Builds the Windows programs with Debian's mingw-w64: the dependencies and Qt (cached outside the
# clone, scripts/windows/deps.sh and qt.sh), then the engine, album_export.exe, the window
# album_export_gui.exe and the test suites in build-win/, dist/album_export-win64.zip and the
# installer dist/album_export-setup.exe. With --test it then runs the tests under Wine, with one
# Wine server for the whole run. The end-to-end tests against the simulated phone need
# the Linux build's devsim and samplelib (build/, or the folder in AE_LINUX_BUILD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run_tests=false
[ "${1:-}" = "--test" ] && run_tests=true
third_party=${AE_THIRD_PARTY:-$root/../shared/third_party}
build=$root/build-win
linux_build=${AE_LINUX_BUILD:-$root/build}

deps=$("$root/scripts/windows/deps.sh" "$third_party")
echo "windows: dependencies in $deps"
qt=$("$root/scripts/windows/qt.sh" "$third_party")
echo "windows: Qt in $qt"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths are hashed relative to the clone, so a fresh clone elsewhere reuses the cached objects.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi
# Ninja (Qt's build needs it anyway), unless the folder was configured before with another generator.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
# -O2, as Debian builds its packages: -O3's extra inlining costs build time and buys a program that
# waits on the phone and the disk nothing.
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DAE_WIN_DEPS="$deps" -DAE_WIN_QT="$qt" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DAE_WERROR=ON -DAE_LINUX_BUILD="$linux_build" "${launcher[@]}" >/dev/null

# One Wine server for the whole run (the build's test discovery starts the programs too); a wine
# command that had to start its own server would hold on to its caller's output pipe.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null || true  # fails only when one already serves this prefix
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -u >/dev/null 2>&1 </dev/null

cmake --build "$build" -j2

exe=$build/engine/album_export.exe
gui=$build/window/album_export_gui.exe
# Static programs: they may need the system's own DLLs and nothing else.
system_dlls='^(kernel32|user32|gdi32|advapi32|ws2_32|crypt32|iphlpapi|msvcrt|bcrypt|shell32|ole32|oleaut32|comdlg32|'\
'imm32|shlwapi|winmm|uxtheme|dwmapi|shcore|version|netapi32|userenv|wtsapi32|authz|setupapi|d3d9|d3d11|dxgi|dwrite|'\
'mpr|winspool\.drv|api-ms-win-core-[a-z0-9-]+)\.dll$'
for program in "$exe" "$gui"; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print tolower($3)}' | grep -Ev "$system_dlls" || true)
  if [ -n "$foreign" ]; then
    echo "windows: $(basename "$program") needs DLLs that Windows does not have: $foreign" >&2
    exit 1
  fi
done

mkdir -p "$root/dist"
package=$(mktemp -d)
trap 'rm -rf "$package"; wineserver -k >/dev/null 2>&1 || true' EXIT
cp "$gui" "$package/album_export_gui.exe"
cp "$exe" "$package/album_export.exe"
x86_64-w64-mingw32-strip "$package"/*.exe
sed 's/$/\r/' "$root/scripts/windows/README.txt" > "$package/README.txt"
rm -f "$root/dist/album_export-win64.zip"
(cd "$package" && cmake -E tar cf "$root/dist/album_export-win64.zip" --format=zip album_export_gui.exe album_export.exe README.txt)
echo "windows: $root/dist/album_export-win64.zip"

# The installer (scripts/windows/installer.nsi): the zip's three files, installed for the current user.
version=$(sed -n 's/^#define AE_PRODUCT_VERSION_TEXT "\([^"]*\)".*/\1/p' "$root/engine/run/version.rc.h")
rm -f "$root/dist/album_export-setup.exe"
makensis -V2 -WX -DVERSION="$version" -DGUI_EXE="$package/album_export_gui.exe" -DCLI_EXE="$package/album_export.exe" \
  -DREADME="$package/README.txt" -DOUTFILE="$root/dist/album_export-setup.exe" "$root/scripts/windows/installer.nsi"
echo "windows: $root/dist/album_export-setup.exe"

if $run_tests; then
  # A virtual screen for the suites that draw with Windows' own platform (Wine's X11 driver).
  display=90
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$package"; wineserver -k >/dev/null 2>&1 || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  (cd "$build" && DISPLAY=":$display" ctest --output-on-failure -j2 --timeout 600)
fi
