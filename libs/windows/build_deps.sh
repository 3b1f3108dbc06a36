#!/usr/bin/env bash
# Builds the libraries the Windows game stands on with Debian's mingw-w64,
# from Debian's own source packages, and prints the folder they were
# installed into (bin/ for the DLLs, include/, lib/, licenses/).
#   libs/windows/build_deps.sh [--print-prefix]
# SDL 2 is a DLL (SDL2.dll), which the game's SDL 1.2 layer
# (libs/windows/sdl2_window.cpp) loads at run time; libpng and zlib are
# static libraries, linked into the game.
# The sources come from the same archive the machine installs from, through
# apt of this script's own (scripts/debian_sources.sh). Everything lands in
# the Windows build's cache ($BRICKFALL_WINDOWS_CACHE, else
# brickfall-windows in $XDG_CACHE_HOME or ~/.cache) under a name made of the
# versions the archive lists, the compiler's version and the digest of this
# script and what it reads, and is reused while those stay the same.
# $BRICKFALL_WINDOWS_JOBS (default 2) compiles that many at a time.
# --print-prefix prints the folder without building anything.
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"

print_only=0
case ${1:-} in
    "") ;;
    --print-prefix) print_only=1 ;;
    *) usage_from_header 2 ;;
esac

toolchain=$lib_root/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cache=${BRICKFALL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/brickfall-windows}
jobs=${BRICKFALL_WINDOWS_JOBS:-2}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# One build of the cache at a time: two checks on a fresh machine would
# fill the same folder.
exec 9>"$cache/.lock"
flock 9

# The newest of Debian's sources of each library the archive serves.
# shellcheck source=../../scripts/debian_sources.sh
. "$lib_root/scripts/debian_sources.sh"
sources_setup "$cache" zlib libpng1.6 libsdl2 || exit 1
compiler=$("$cc" -dumpfullversion 2>/dev/null || true)
digest=$(cat "$0" "$toolchain" "$lib_root/scripts/debian_sources.sh" | sha256sum | cut -c 1-12)
key=$(printf '%s\n' "${candidates[@]}" "gcc=$compiler" | sha256sum | cut -c 1-12)-$digest
prefix=$cache/deps-$key
if [ "$print_only" = 1 ]; then
    echo "$prefix"
    exit 0
fi
if [ -e "$prefix/done" ]; then
    echo "$prefix"
    exit 0
fi
if [ -z "$compiler" ]; then
    echo "build_deps: no $cc (Debian: mingw-w64)" >&2
    exit 1
fi

work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/build.log
failed() {
    tail -n 40 "$log" >&2
    exit 1
}
rm -rf "$prefix.partial"
out=$prefix.partial
mkdir -p "$out/bin" "$out/include" "$out/lib" "$out/licenses"

sources_fetch "$work" || exit 1
echo "build_deps: building ${versions[*]} (mingw-w64 gcc $compiler) into $prefix" >&2
printf '%s\n' "${versions[@]}" >"$out/versions"
source_dir() {
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | sed -n 1p
}
# Each library's terms, as its source package states them, go with the game.
license() {
    cp "$(source_dir "$1")/debian/copyright" "$out/licenses/$2.txt"
}

# Compiles the C files given, several at a time, into $work/obj/$1/, and
# archives them as lib/$2.
static_library() {
    local name=$1 archive=$2
    shift 2
    mkdir -p "$work/obj/$name"
    # shellcheck disable=SC2016 # expanded by the inner shell
    printf '%s\n' "$@" | xargs -P "$jobs" -I '{}' sh -c \
        '$CC $CFLAGS -c "$1" -o "$2/$(basename "$1" .c).o"' _ '{}' "$work/obj/$name" >>"$log" 2>&1 || failed
    "$host-ar" rcs "$out/lib/$archive" "$work/obj/$name"/*.o
}
export CC=$cc

# zlib.
zsrc=$(source_dir zlib)
CFLAGS="-O2 -I$zsrc" static_library zlib libz.a \
    "$zsrc"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zsrc"/zlib.h "$zsrc"/zconf.h "$out/include/"
license zlib zlib

# libpng as its authors configure it by default (the prebuilt pnglibconf.h),
# as Debian's own build has it.
psrc=$(source_dir libpng1.6)
cp "$psrc/scripts/pnglibconf.h.prebuilt" "$psrc/pnglibconf.h"
CFLAGS="-O2 -I$out/include" static_library png libpng.a \
    "$psrc"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
cp "$psrc"/png.h "$psrc"/pngconf.h "$psrc"/pnglibconf.h "$out/include/"
license libpng1.6 libpng

# SDL 2, as a DLL, without its tests.
ssrc=$(source_dir libsdl2)
cmake -S "$ssrc" -B "$work/sdl2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    >>"$log" 2>&1 || failed
cmake --build "$work/sdl2" -j "$jobs" >>"$log" 2>&1 || failed
cmake --install "$work/sdl2" >>"$log" 2>&1 || failed
license libsdl2 SDL2

# The C and C++ runtimes are linked in; their thread library's terms go too.
cp /usr/share/doc/mingw-w64-common/copyright "$out/licenses/mingw-w64.txt" 2>/dev/null ||
    cp /usr/share/doc/mingw-w64/copyright "$out/licenses/mingw-w64.txt"

rm -rf "$prefix"
mv "$out" "$prefix"
touch "$prefix/done"
echo "$prefix"
