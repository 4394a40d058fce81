#!/usr/bin/env bash
# Compiles every engine source and the window's Windows calls for Windows (syntax and warnings only) with the mingw-w64 compiler,
# so that the Windows branches stay compilable. The third-party headers are the Linux ones: the
# interfaces the engine uses are the same on both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "missing $cxx (scripts/setup.sh installs it)"; exit 1; }
inc=$(mktemp -d)
trap 'rm -rf "$inc"' EXIT
for h in sqlite3.h unicode libimobiledevice plist nlohmann CLI usbmuxd.h; do ln -s "/usr/include/$h" "$inc/$h"; done
status=0
for f in "$root"/engine/*/*.cpp "$root"/window/win_shell.cpp; do
  if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE -I"$root" -I"$inc" "$f"; then
    echo "FAILED: ${f#"$root"/}"
    status=1
  fi
done
exit $status
