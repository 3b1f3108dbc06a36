#!/usr/bin/env bash
# Builds the game, the tests and the tools with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `asan` preset, into build-asan/), runs the
# test suite with leak detection on, then lets the autopilot play the first
# three levels. Any sanitizer report fails the run.
#   checks/sanitize_check.sh [LEVELS]     (default: 3)
#   checks/sanitize_check.sh --help       this text
set -euo pipefail
# shellcheck source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
levels=${1:-3}
case $levels in '' | *[!0-9]*) usage_from_header 2 ;; esac
cd "$lib_root"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"

# SDL 2 is built without frame pointers: only the slow unwinder sees past it
# to the frames the leak suppressions name.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/checks/lib/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=dummy

# The real window and the lint checks add nothing here, and the whole-game
# replay runs in the normal build; the autopilot below covers play.
(cd build-asan && ctest -LE 'xvfb|replay|lint' -j "$(nproc)" --output-on-failure)

./build-asan/tools/autopilot --runs 1 --levels "$levels"
echo "sanitizers: clean"
