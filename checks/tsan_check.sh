#!/usr/bin/env bash
# Builds the game with ThreadSanitizer (the `tsan` preset, into build-tsan/)
# and starts and quits it RUNS times under Xvfb (checks/start_quit_check.sh):
# the display watch's thread against the main thread, from the start of the
# watch to its join. A report fails the run, since the check wants nothing
# on standard error; checks/lib/tsan.supp holds the libraries' own noise, each
# entry with its reason. A run takes some 10-20 s, ten times the plain game.
#   checks/tsan_check.sh [RUNS]      (default: 12)
#   checks/tsan_check.sh --help      this text
set -euo pipefail
# shellcheck source=lib/lib.sh
. "$(dirname "$0")/lib/lib.sh"
root=$lib_root
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
runs=${1:-12}
case $runs in '' | *[!0-9]*) usage_from_header 2 ;; esac
cd "$root"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j 2 --target brickfall wm_close

export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppressions=$root/checks/lib/tsan.supp"
BRICKFALL_EXE=$root/build-tsan/brickfall BRICKFALL_WM_CLOSE=$root/build-tsan/tests/wm_close \
    checks/start_quit_check.sh "$runs"
echo "ThreadSanitizer: clean over $runs starts and quits"
