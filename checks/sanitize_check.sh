#!/usr/bin/env bash
# Builds the game, the tests and the tools with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `asan` preset, into build-asan/), runs the
# test suite with leak detection on, then lets the autopilot play the first
# three levels. Any sanitizer report fails the run. The options and the
# suppressions are scripts/sanitizers.env's.
#   checks/sanitize_check.sh [LEVELS]     (default: 3)
#   checks/sanitize_check.sh --help       this text
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
levels=${1:-3}
case $levels in '' | *[!0-9]*) usage_from_header 2 ;; esac
cd "$lib_root"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"

sanitizer_env
export SDL_VIDEODRIVER=dummy

# The real window and the lint checks add nothing here, and the whole-game
# replay runs in the normal build; the autopilot below covers play.
(cd build-asan && ctest -LE 'xvfb|replay|lint' -j "$(nproc)" --output-on-failure)

./build-asan/tools/autopilot --runs 1 --levels "$levels"
echo "sanitizers: clean"
