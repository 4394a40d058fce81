#!/usr/bin/env bash
# Builds the five libraries that Debian has no mingw-w64 build of (SQLite, OpenSSL, libplist,
# libusbmuxd, libimobiledevice) as static x86_64-w64-mingw32 libraries, from the tarballs in the
# folder given as $1 (checked against its SHA256SUMS first) and the patches beside this script.
# The result lives in a cache folder outside the clone, keyed by the tarballs' checksums, the
# patches and this recipe, so a second run reuses it. Prints the prefix folder on stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tarballs=$(cd "${1:?usage: deps.sh <third_party folder>}" && pwd)
host=x86_64-w64-mingw32
jobs=${AE_JOBS:-2}  # compile jobs

tarball_names=(sqlite3_3.40.1.orig.tar.xz openssl_3.0.20.orig.tar.gz libplist_2.2.0.orig.tar.bz2
               libusbmuxd-2.0.2.tar.gz libimobiledevice-1.3.0.tar.gz)

listed_sums() {  # the SHA256SUMS lines of our tarballs, sorted
  awk 'NR == FNR { want[$0]; next } ($2 in want)' <(printf '%s\n' "${tarball_names[@]}") "$tarballs/SHA256SUMS" | sort
}
# Refuse any tarball whose checksum differs from the list: they are code we are about to run.
[ "$(listed_sums | wc -l)" -eq ${#tarball_names[@]} ] \
  || { echo "deps: $tarballs/SHA256SUMS does not list all ${#tarball_names[@]} tarballs" >&2; exit 1; }
(cd "$tarballs" && listed_sums | sha256sum --check --strict --quiet) \
  || { echo "deps: a tarball in $tarballs does not match its checksum" >&2; exit 1; }

key=$( { listed_sums; cat "$here"/patches/*.patch "$0"; } | sha256sum | cut -c1-16)
cache=${AE_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/album_export/win64-deps}
prefix=$cache/$key
mkdir -p "$cache"
# One build at a time: a second caller (the test command starts one early, in the background) waits
# for the first and then finds its result.
exec 9>"$cache/$key.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
mkdir -p "$stage"
log=$work/log
# Progress and failures go to stderr (fd 3), the prefix alone to stdout (fd 4): callers capture it.
exec 3>&2 4>&1 1>"$log" 2>&1
fail() { echo "deps: $1 failed; the end of its log:" >&3; tail -40 "$log" >&3; exit 1; }
trap 'fail "${step:-the build}"' ERR
say() { step=$1; echo "deps: $1" >&3; }

unpack() {  # <tarball> <folder name inside>
  tar -xf "$tarballs/$1" -C "$work"
  cd "$work/$2"
}
apply_patches() {  # <package-version>
  for p in "$here"/patches/"$1"-*.patch; do patch -p1 --quiet < "$p"; done
}

export PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig PKG_CONFIG_PATH=
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
common_configure=(--host=$host --prefix="$stage" --enable-static --disable-shared)

say "SQLite"
unpack sqlite3_3.40.1.orig.tar.xz sqlite3-3.40.1
mkdir amalgamation && (cd amalgamation && CC=gcc AR=ar RANLIB=ranlib ../configure --disable-tcl && make sqlite3.c)
mkdir -p "$stage/include" "$stage/lib/pkgconfig"
$CC -O2 -DSQLITE_THREADSAFE=1 -c amalgamation/sqlite3.c -o sqlite3.o
$AR rcs "$stage/lib/libsqlite3.a" sqlite3.o
cp amalgamation/sqlite3.h amalgamation/sqlite3ext.h "$stage/include/"

say "OpenSSL (a few minutes)"
unpack openssl_3.0.20.orig.tar.gz openssl-3.0.20
# The folders that the library reads at run time, absolute Windows paths that only administrators
# can write. Configure would put a drive-letter path under the build prefix, and mingw's default
# /usr/local/ssl lands on a folder that any user may create at the root of the current drive.
ssl_dir="C:/Program Files/Common Files/SSL"
ssl_dirs=("OPENSSLDIR=$ssl_dir" "ENGINESDIR=$ssl_dir/engines-3" "MODULESDIR=$ssl_dir/ossl-modules")
./Configure mingw64 no-shared no-tests no-module --prefix="$stage" --libdir=lib \
  CC=$CC AR=$AR RANLIB=$RANLIB RC=$host-windres
# The libraries and their headers only: the openssl program is not needed.
make -j$jobs build_libs "${ssl_dirs[@]}"
make install_dev "${ssl_dirs[@]}"
grep -q "OPENSSLDIR: \"$ssl_dir\"" <(strings "$stage/lib/libcrypto.a")

say "libplist"
unpack libplist_2.2.0.orig.tar.bz2 libplist-2.2.0
apply_patches libplist-2.2.0
NOCONFIGURE=1 ./autogen.sh
./configure "${common_configure[@]}" --without-cython
make -j$jobs
make install

say "libusbmuxd"
unpack libusbmuxd-2.0.2.tar.gz libusbmuxd-2.0.2
apply_patches libusbmuxd-2.0.2
NOCONFIGURE=1 ./autogen.sh
./configure "${common_configure[@]}"
make -j$jobs
make install
# libimobiledevice carries its own copies of these helpers; give libusbmuxd's a prefix so the
# static link never depends on which copy the linker meets first.
$host-nm --defined-only -g "$stage/lib/libusbmuxd-2.0.a" | awk '$3 ~ /^(socket|thread|mutex|cond)_/ {print $3, "usbmuxd_" $3}' \
  | sort -u > usbmuxd_symbols
$host-objcopy --redefine-syms=usbmuxd_symbols "$stage/lib/libusbmuxd-2.0.a"

say "libimobiledevice"
unpack libimobiledevice-1.3.0.tar.gz libimobiledevice-1.3.0
apply_patches libimobiledevice-1.3.0
NOCONFIGURE=1 ./autogen.sh
PKG_CONFIG="pkg-config --static" LDFLAGS=-static ./configure "${common_configure[@]}" --without-cython
# libtool would put -lcrypt32 before libcrypto.a; naming the system libraries last keeps the order.
make -j$jobs LIBS="-lcrypt32 -lws2_32 -lgdi32 -luser32 -ladvapi32"
make install LIBS="-lcrypt32 -lws2_32 -lgdi32 -luser32 -ladvapi32"

say "done"
trap - ERR
# .pc and .la files name the staging folder; point them at the final one.
sed -i "s|$stage|$prefix|g" "$stage"/lib/pkgconfig/*.pc "$stage"/lib/*.la
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
echo "$prefix" >&4
