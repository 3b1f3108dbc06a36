#!/usr/bin/env bash
# Builds the C libraries the web build links (zlib, libpng) into
# WebAssembly with Debian's emscripten, from Debian's own source packages,
# and prints the folder they were installed into (its include/ and lib/).
#   libs/sdl12web/build_deps.sh [--print-prefix]
# The sources come from the same archive the machine installs from, through
# apt of this script's own (scripts/debian_sources.sh). Everything lands in
# the web build's cache (web_cache in scripts/lib.sh: $BRICKFALL_WEB_CACHE,
# else brickfall-web in $XDG_CACHE_HOME or ~/.cache) under a name made of the
# versions the archive lists, the compiler's version and the digest of this
# script and what it reads, and is reused while those stay the same.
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

export EMSDK_PYTHON=/usr/bin/python3
cache=$web_cache
jobs=${BRICKFALL_WEB_JOBS:-2}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# One build of the cache at a time: CI's clang-tidy and web stages both
# call this script, and on a fresh machine both would fill the same folder.
exec 9>"$cache/.lock"
flock 9

# The newest of Debian's sources of each library the archive serves.
# shellcheck source=../../scripts/debian_sources.sh
. "$lib_root/scripts/debian_sources.sh"
sources_setup "$cache" zlib libpng1.6 || exit 1
# Read whole: a reader that stops early would end emcc with SIGPIPE, and
# pipefail would end this script without a word.
compiler=$(emcc --version 2>/dev/null || true)
compiler=$(sed -n '1s/[^0-9]*\([0-9][0-9.]*\).*/\1/p' <<<"$compiler")
digest=$(cat "$0" "$lib_root/scripts/debian_sources.sh" | sha256sum | cut -c 1-12)
key=$(printf '%s\n' "${candidates[@]}" "emcc=$compiler" | sha256sum | cut -c 1-12)-$digest
prefix=$cache/deps-$key
if [ "$print_only" = 1 ]; then
    echo "$prefix"
    exit 0
fi
if [ -e "$prefix/done" ]; then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix.partial"
mkdir -p "$prefix.partial/include" "$prefix.partial/lib"

sources_fetch "$work" || exit 1
echo "build_deps: building ${versions[*]} (emcc $compiler) into $prefix" >&2
printf '%s\n' "${versions[@]}" >"$prefix.partial/versions"
source_dir() {
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | sed -n 1p
}

# Compiles the C files given, several at a time, into $work/obj/$1/.
compile() {
    local name=$1
    shift
    mkdir -p "$work/obj/$name"
    # shellcheck disable=SC2016 # expanded by the inner shell
    printf '%s\n' "$@" | grep '\.c$' | xargs -P "$jobs" -I '{}' sh -c \
        'emcc $CFLAGS -c "$1" -o "$2/$(echo "$1" | tr / _).o"' _ '{}' "$work/obj/$name"
}
archive() {
    emar rcs "$prefix.partial/lib/$2" "$work/obj/$1"/*.o
}

# For size: the site downloads all of it, and decodes a few small images.
flags=(-Oz)
# zlib: every source of the library, none of its examples; its CRC tables
# are made when first used rather than downloaded.
zsrc=$(source_dir zlib)
CFLAGS="${flags[*]} -DHAVE_UNISTD_H -DHAVE_STDARG_H -DDYNAMIC_CRC_TABLE" compile zlib \
    "$zsrc"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
archive zlib libz.a
cp "$zsrc"/zlib.h "$zsrc"/zconf.h "$prefix.partial/include/"

# libpng configured for what the game reads: its own images, from which the
# loader (src/gfx/image.cpp) drops every ancillary chunk but tRNS, turned
# into what SDL_image asks for. No colour management, text or other chunk
# handlers, and none of the transformations nobody asks for: code the
# linker would otherwise keep, reachable through libpng's own tables and
# flags. Writing stays as it is (the frame grabber writes PNGs).
psrc=$(source_dir libpng1.6)
cat >"$psrc/web.dfa" <<'DFA'
option PROGRESSIVE_READ off
option SIMPLIFIED_READ off
option READ_USER_CHUNKS off
option SAVE_UNKNOWN_CHUNKS off
option READ_QUANTIZE off
option READ_GAMMA off
option READ_ALPHA_MODE off
option READ_BACKGROUND off
option READ_RGB_TO_GRAY off
option READ_BGR off
option READ_EXPAND_16 off
option READ_FILLER off
option READ_INVERT_ALPHA off
option READ_INVERT off
option READ_PACKSWAP off
option READ_SCALE_16_TO_8 off
option READ_SHIFT off
option READ_STRIP_ALPHA off
option READ_SWAP_ALPHA off
option READ_SWAP off
option READ_USER_TRANSFORM off
option READ_TEXT off
option READ_bKGD off
option READ_cHRM off
option READ_eXIf off
option READ_gAMA off
option READ_hIST off
option READ_iCCP off
option READ_iTXt off
option READ_oFFs off
option READ_pCAL off
option READ_pHYs off
option READ_sBIT off
option READ_sCAL off
option READ_sPLT off
option READ_sRGB off
option READ_tEXt off
option READ_tIME off
option READ_zTXt off
DFA
(cd "$psrc" && make -f scripts/pnglibconf.mak DFA_XTRA=web.dfa CPP="emcc -E" CPPFLAGS="-I$prefix.partial/include" \
    pnglibconf.h) >>"$work/fetch.log" 2>&1 || { tail -n 20 "$work/fetch.log" >&2; exit 1; }
CFLAGS="${flags[*]} -I$prefix.partial/include" compile png \
    "$psrc"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
archive png libpng.a
cp "$psrc"/png.h "$psrc"/pngconf.h "$psrc"/pnglibconf.h "$prefix.partial/include/"

rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
touch "$prefix/done"
echo "$prefix"
