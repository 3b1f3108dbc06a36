#!/usr/bin/env bash
# Installs what is missing (Debian packages, through sudo when not root),
# builds, and then
#   ./build.sh play    builds only the game, in build-play/, and starts it
#   ./build.sh test    builds everything, in build/, and runs the test suite
#   ./build.sh build   builds everything, in build/, and stops
#   ./build.sh web     builds the browser version, in build-web/site/
#   ./build.sh windows builds the Windows version with mingw-w64, in
#                      build-windows/, and its zip a player unpacks
# `play` needs only a compiler, CMake, pkg-config and the SDL 1.2, SDL_image,
# libpng, zlib and Xlib headers; `test` and `build` add GoogleTest, Google
# Benchmark, the X tools of the real-window check, shellcheck, Pillow for the
# art check and, where Debian has them in the version the checks were fitted
# to, clang-format and clang-tidy 14.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/lib.sh
. scripts/lib.sh

mode=${1:-play}
case $mode in
    play | test | build | web | windows) ;;
    *) echo "usage: $0 [play|test|build|web|windows]" >&2; exit 2 ;;
esac

# What is looked for is what the build uses (commands, pkg-config modules,
# headers), not package names: a package may be named differently, or be
# only a virtual name, on another Debian release.
missing=()
want() {
    local p
    for p in "${missing[@]}"; do
        [ "$p" != "$1" ] || return 0
    done
    missing+=("$1")
}
need_command() { command -v "$1" >/dev/null 2>&1 || want "$2"; }
need_module() { pkg-config --exists "$1" 2>/dev/null || want "$2"; }
need_file() { [ -e "$1" ] || want "$2"; }

need_command c++ build-essential
need_command make build-essential
need_command cmake cmake
if [ "$mode" = web ]; then
    # The browser version: Debian's emscripten, node to run its tools and
    # the wasm checks, dpkg-source to unpack the libraries' sources, and
    # Chromium for the page's checks, gzip and brotli for the site's
    # compressed copies.
    need_command emcc emscripten
    need_command node nodejs
    need_command dpkg-source dpkg-dev
    need_command chromium chromium
    need_command gzip gzip
    need_command brotli brotli
elif [ "$mode" = windows ]; then
    # The Windows version: Debian's mingw-w64, dpkg-source to unpack the
    # libraries' sources, Pillow for the icon, and wine to try it here.
    need_command x86_64-w64-mingw32-g++-posix mingw-w64
    need_command dpkg-source dpkg-dev
    need_file /usr/lib/python3/dist-packages/PIL/__init__.py python3-pil
    need_command wine wine
    need_file /usr/lib/wine/wine64 wine64
else
    need_command pkg-config pkg-config
    need_module sdl libsdl1.2-compat-dev
    need_module SDL_image libsdl-image1.2-dev
    need_module libpng libpng-dev
    need_module zlib zlib1g-dev
    need_module x11 libx11-dev
fi
if [ "$mode" = test ] || [ "$mode" = build ]; then
    need_file /usr/include/gtest/gtest.h libgtest-dev
    need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
    need_command Xvfb xvfb
    need_command xdotool xdotool
    need_command xwd x11-apps
    need_command xdpyinfo x11-utils
    need_command xrandr x11-xserver-utils
    need_command strace strace
    # identify as well: a machine may have a stand-in for convert alone.
    need_command convert imagemagick
    need_command identify imagemagick
    need_command openbox openbox
    need_command shellcheck shellcheck
    need_file /usr/lib/python3/dist-packages/PIL/__init__.py python3-pil
fi

# The major version a tool reports, empty when there is no such command.
tool_version() {
    command -v "$1" >/dev/null 2>&1 || return 0
    "$1" --version 2>/dev/null | grep -o 'version [0-9]*' | head -n 1 | cut -d ' ' -f 2
}

# The version apt would install, empty when it has none.
candidate() {
    apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p' | grep -v '^(none)$' || true
}

# The layout and clang-tidy checks were fitted to LLVM 14, which Debian 12
# has and later releases do not; there they are skipped, so asking apt for a
# version it does not have would only cost an update on every run.
add_llvm14_tools() {
    local tool
    for tool in clang-format clang-tidy; do
        if [ "$(tool_version "$tool-14")" = 14 ] || [ "$(tool_version "$tool")" = 14 ]; then
            continue
        fi
        if [[ $(candidate "$tool") == 1:14.* ]]; then
            want "$tool"
        elif [ -n "$(candidate "$tool-14")" ]; then
            want "$tool-14"
        fi
    done
}

if { [ "$mode" = test ] || [ "$mode" = build ]; } && [ ${#missing[@]} -eq 0 ]; then
    add_llvm14_tools
fi
if [ ${#missing[@]} -gt 0 ]; then
    apt_run update
    # After the update apt knows what this release has.
    [ "$mode" = play ] || [ "$mode" = web ] || [ "$mode" = windows ] || add_llvm14_tools
    echo "build.sh: installing ${missing[*]}"
    apt_run install -y --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = web ]; then
    # The libraries once, into a cache outside the tree; then the site.
    export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
    deps=$(libs/sdl12web/build_deps.sh)
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBRICKFALL_WEB_DEPS="$deps" >/dev/null
    cmake --build build-web -j "$(nproc)"
    echo "build.sh: the site is in build-web/site/; to play it here, serve it with"
    echo "  python3 -m http.server --bind 127.0.0.1 -d build-web/site"
    echo "and open http://127.0.0.1:8000/ in a browser."
    exit 0
fi

if [ "$mode" = windows ]; then
    # The libraries once, into a cache outside the tree; then the game, the
    # tools and the zip.
    deps=$(libs/windows/build_deps.sh)
    cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
        -DBRICKFALL_WINDOWS_DEPS="$deps" >/dev/null
    cmake --build build-windows -j "$(nproc)"
    echo "build.sh: the game is in $(ls build-windows/brickfall-*-windows-x86_64.zip); to try it here:"
    echo "  unzip it into an empty folder and run wine brickfall.exe in the folder it holds."
    exit 0
fi

if [ "$mode" = play ]; then
    cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRICKFALL_TESTS=OFF -DBRICKFALL_TOOLS=OFF >/dev/null
    cmake --build build-play --target brickfall -j "$(nproc)"
    exec ./build-play/brickfall
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j "$(nproc)"
if [ "$mode" = test ]; then
    cd build
    exec ctest --output-on-failure -j "$(nproc)"
fi
