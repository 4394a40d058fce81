#!/usr/bin/env bash
# Builds the Windows program with Debian's mingw-w64: the dependencies (cached outside the clone,
# scripts/windows/deps.sh), then the engine, album_export.exe and the engine's test suites in
# build-win/, and dist/album_export-win64.zip. With --test it then runs the tests under Wine,
# with one Wine server for the whole run. The end-to-end tests against the simulated phone need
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

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths are hashed relative to the clone, so a fresh clone elsewhere reuses the cached objects.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi
# -O2, as Debian builds its packages: -O3's extra inlining costs build time and buys a program that
# waits on the phone and the disk nothing.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DAE_WIN_DEPS="$deps" \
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
# One static program: it may need the system's own DLLs and nothing else.
system_dlls='^(kernel32|user32|gdi32|advapi32|ws2_32|crypt32|iphlpapi|msvcrt|bcrypt|shell32|ole32)\.dll$'
foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | grep -Ev "$system_dlls" || true)
if [ -n "$foreign" ]; then
  echo "windows: album_export.exe needs DLLs that Windows does not have: $foreign" >&2
  exit 1
fi

mkdir -p "$root/dist"
package=$(mktemp -d)
trap 'rm -rf "$package"; wineserver -k >/dev/null 2>&1 || true' EXIT
cp "$exe" "$package/album_export.exe"
sed 's/$/\r/' "$root/scripts/windows/README.txt" > "$package/README.txt"
rm -f "$root/dist/album_export-win64.zip"
(cd "$package" && cmake -E tar cf "$root/dist/album_export-win64.zip" --format=zip album_export.exe README.txt)
echo "windows: $root/dist/album_export-win64.zip"

if $run_tests; then
  (cd "$build" && ctest --output-on-failure -j2 --timeout 600)
fi
