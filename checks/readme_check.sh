#!/usr/bin/env bash
# Runs the README's two commands the way a newcomer would, on a fresh
# minimal Debian system: a clean clone of the last commit, then
# `./build.sh play` (which must install only what the game needs, build it
# and start it; with no display there it ends with its one line saying so)
# and `./build.sh test` (installs the rest and runs the whole suite).
#
#   checks/readme_check.sh [--keep] [--test-only] SUITE    (bookworm, trixie, ...)
#     --keep        leave the system in place afterwards (its folder is printed)
#     --test-only   only `./build.sh test`
#     -h, --help    this text
#
# Run as root (inside, as on a fresh machine, there is no sudo). The system is
# made by scripts/debian_chroot.sh in a new folder under $BRICKFALL_README_ROOT
# (default /var/tmp) and deleted at the end; the full output goes to a log
# beside it, whose tail is shown when a step fails and which is kept then.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
repo=$lib_root
usage_on_help "$@"

keep=0
play=1
while [ $# -gt 1 ]; do
    case $1 in
        --keep) keep=1 ;;
        --test-only) play=0 ;;
        *) break ;;
    esac
    shift
done
if [ $# -ne 1 ] || [[ $1 == -* ]]; then
    usage_from_header 2
fi
suite=$1
[ "$(id -u)" -eq 0 ] || { echo "readme_check: run as root" >&2; exit 1; }

parent=${BRICKFALL_README_ROOT:-/var/tmp}
mkdir -p "$parent"
dir=$(mktemp -d "$parent/brickfall-readme-$suite.XXXXXX")
log=$dir.log
: >"$log"
passed=0
cleanup() {
    if [ "$keep" = 1 ]; then
        echo "readme_check: kept $dir and $log"
        return
    fi
    "$chroot_tool" delete "$dir"
    [ "$passed" = 0 ] || rm -f "$log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Each step's output goes into the log, whose tail shows when it fails.
step_log=$log
step() {
    local name=$1
    shift
    run_step "$suite: $name" "$@" || { echo "readme_check: $suite: $name failed (log: $log)"; exit 1; }
}
# shellcheck disable=SC2016 # dpkg-query's own format, not the shell's
installed() { in_debian "$dir" dpkg-query -W -f '${Status}\n' | grep -c ' installed$'; }

rmdir "$dir"
step "make a minimal $suite system" "$chroot_tool" create "$suite" "$dir"
step "clone the last commit" git clone --quiet --no-hardlinks "$repo" "$dir/root/brickfall"
base=$(installed)

if [ "$play" = 1 ]; then
    # No display in there: the game is built and started, and says so.
    play_without_display() {
        local out rc=0
        out=$(in_debian "$dir" bash -c 'cd /root/brickfall && ./build.sh play' 2>&1) || rc=$?
        printf '%s\n' "$out"
        [ "$rc" = 1 ] && grep -q 'no display found' <<<"$out"
    }
    step "./build.sh play" play_without_display
    after_play=$(installed)
    echo "readme_check: $suite: play installed $((after_play - base)) packages" | tee -a "$log"
fi

step "./build.sh test" in_debian "$dir" bash -c 'cd /root/brickfall && ./build.sh test'
echo "readme_check: $suite: $(installed) packages in the end, $base in the fresh system" | tee -a "$log"
grep -E 'tests passed|tests failed|\(Skipped\)|Not Run' "$log" | tail -n 5
echo "readme_check: $suite: the README's commands work"
passed=1
printf '  %s\n' "${step_times[@]}"
