#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every .cpp of the
# game and its programs: src/, platform/desktop/, support/, tests/ and
# tools/ with the desktop build's compile commands, and platform/web/ and
# libs/sdl12web/ with the browser build's. The Windows target's files
# (platform/windows/, libs/windows/, tests/windows/) have only mingw-w64's
# compile commands and are left out. Two files at a time; fails on any
# finding.
#
#   checks/tidy_check.sh              configures build-tidy/ and uses its compile
#                                    commands
#   checks/tidy_check.sh BUILD_DIR    uses BUILD_DIR/compile_commands.json (the
#                                    release preset writes one)
#   checks/tidy_check.sh --help       this text
#
# The browser's files need emscripten (Debian: apt-get install emscripten):
# its build is configured, not built, in BUILD_DIR/tidy-web, over the libpng
# and zlib that libs/sdl12web/build_deps.sh builds once into its cache, and
# clang-tidy is given emcc's own flags for clang (the wasm target and
# emscripten's headers).
#
# The libFuzzer targets under tools/fuzz/ are left out: they are only built
# with clang's fuzzer flags, so a gcc build has no compile commands for them.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
case ${1:-} in -*) usage_from_header 2 ;; esac
cd "$lib_root"

tidy=${CLANG_TIDY:-clang-tidy}
if ! command -v "$tidy" >/dev/null 2>&1; then
    echo "tidy: $tidy not found (Debian: apt-get install clang-tidy)" >&2
    exit 2
fi

build=${1:-}
if [ -z "$build" ]; then
    build="build-tidy"
    cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
    exit 2
fi
if ! command -v em++ >/dev/null 2>&1 || ! command -v emcmake >/dev/null 2>&1; then
    echo "tidy: emscripten not found, which the browser's files need (Debian: apt-get install emscripten)" >&2
    exit 2
fi
export EMSDK_PYTHON=/usr/bin/python3
web_build=$build/tidy-web
if ! deps=$(libs/sdl12web/build_deps.sh) ||
    ! emcmake cmake -S . -B "$web_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DBRICKFALL_WEB_DEPS="$deps" >"$build/tidy-web.log" 2>&1; then
    [ ! -f "$build/tidy-web.log" ] || tail -n 20 "$build/tidy-web.log" >&2
    echo "tidy: the browser build could not be configured for its compile commands" >&2
    exit 2
fi
# emcc's flags for clang, less the ones for LLVM's back end (-mllvm X),
# which clang-tidy's LLVM may not know.
web_args=()
skip=0
for arg in $(em++ --cflags); do
    if [ "$skip" = 1 ]; then
        skip=0
    elif [ "$arg" = -mllvm ]; then
        skip=1
    else
        web_args+=("--extra-arg=$arg")
    fi
done
# clang-tidy 14 takes every extern declaration in a header for a dynamic
# initialisation under the wasm target; the desktop pass, which reads the
# same headers, keeps that check.
web_args+=("--checks=-bugprone-dynamic-static-initializers")

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- 'src/*.cpp' 'platform/desktop/*.cpp' 'support/*.cpp' 'tests/*.cpp' 'tools/*.cpp' |
        grep -v -e '^tools/fuzz/' -e '^tests/windows/')
    mapfile -t web_files < <(git ls-files -- 'platform/web/*.cpp' 'libs/sdl12web/*.cpp')
else
    mapfile -t files < <(find src platform/desktop support tests tools -name '*.cpp' -not -path 'tools/fuzz/*' \
        -not -path 'tests/windows/*' | sort)
    mapfile -t web_files < <(find platform/web libs/sdl12web -name '*.cpp' | sort)
fi

jobs=${TIDY_JOBS:-2}
echo "tidy: ${#files[@]} files with compile commands from $build, ${#web_files[@]} from $web_build, $jobs at a time"
# Each file's output is collected whole, so parallel runs do not interleave.
# shellcheck disable=SC2016 # expanded by the inner sh
tidy_each() {
    local commands=$1
    shift
    xargs -0 -I{} -P "$jobs" sh -c 'tidy=$1 commands=$2 file=$3; shift 3
        out=$("$tidy" -p "$commands" --quiet --warnings-as-errors="*" "$@" "$file" 2>&1) ||
        { printf "%s\n" "$out"; exit 1; }' sh "$tidy" "$commands" {} "$@"
}
status=0
printf '%s\0' "${files[@]}" | tidy_each "$build" || status=1
printf '%s\0' "${web_files[@]}" | tidy_each "$web_build" "${web_args[@]}" || status=1
if [ "$status" = 0 ]; then
    echo "tidy: clean"
else
    echo "tidy: findings above" >&2
    exit 1
fi
