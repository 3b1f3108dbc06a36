#!/usr/bin/env bash
# Builds the game with ThreadSanitizer (the `tsan` preset, into build-tsan/)
# and starts and quits it RUNS times under Xvfb (checks/start_quit_check.sh):
# the display watch's thread against the main thread, from the start of the
# watch to its join. A report ends the game at once and fails the run (the
# check wants exit code 0 and nothing on standard error); the options are
# scripts/sanitizers.env's, and scripts/tsan.supp holds the libraries' own
# noise, each entry with its reason. A run takes a few seconds.
#   checks/tsan_check.sh [RUNS]      (default: 12)
#   checks/tsan_check.sh --help      this text
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
runs=${1:-12}
case $runs in '' | *[!0-9]*) usage_from_header 2 ;; esac
cd "$root"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j 2 --target brickfall wm_close

sanitizer_env
BRICKFALL_EXE=$root/build-tsan/brickfall BRICKFALL_WM_CLOSE=$root/build-tsan/tests/wm_close \
    checks/start_quit_check.sh "$runs"
echo "ThreadSanitizer: clean over $runs starts and quits"
