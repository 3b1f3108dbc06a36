#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every .cpp under src/,
# tests/ and tools/, two files at a time, and fails on any finding.
#
#   checks/tidy_check.sh              configures build-tidy/ and uses its compile
#                                    commands
#   checks/tidy_check.sh BUILD_DIR    uses BUILD_DIR/compile_commands.json (the
#                                    release preset writes one)
#   checks/tidy_check.sh --help       this text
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

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- 'src/*.cpp' 'platform/desktop/*.cpp' 'support/*.cpp' 'tests/*.cpp' 'tools/*.cpp' | grep -v '^tools/fuzz/')
else
    mapfile -t files < <(find src platform/desktop support tests tools -name '*.cpp' -not -path 'tools/fuzz/*' | sort)
fi

jobs=${TIDY_JOBS:-2}
echo "tidy: ${#files[@]} files, $jobs at a time, compile commands from $build"
# Each file's output is collected whole, so parallel runs do not interleave.
# shellcheck disable=SC2016 # expanded by the inner sh
if printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "$jobs" sh -c 'out=$("$0" -p "$1" --quiet --warnings-as-errors="*" "$2" 2>&1) ||
        { printf "%s\n" "$out"; exit 1; }' "$tidy" "$build"; then
    echo "tidy: clean"
else
    echo "tidy: findings above" >&2
    exit 1
fi
