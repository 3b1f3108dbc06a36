#!/usr/bin/env bash
# A close request at any moment of start-up ends the game at once: SIGTERM
# (a logout) and SIGINT (Ctrl+C) sent from the first moment the game's own
# code runs (its handlers show in /proc/PID/status; before that the
# dynamic loader has the process), before SDL is up, while it opens the
# display and sets the video mode, while the images load and once the menu
# shows. Each time the game must exit with code 0 within a second of the
# signal, printing nothing on either output.
#   checks/start_signal_check.sh [rounds]    (default 2 rounds of 12 moments)
#   checks/start_signal_check.sh --help
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# Needs the Debian packages xvfb, xdotool, x11-apps and x11-utils.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
rounds=${1:-2}
case $rounds in '' | *[!0-9]*) usage_from_header 2 ;; esac
xvfb_need_tools xdpyinfo || exit 2
xvfb_find_game "$root" || exit 2

trap xvfb_cleanup EXIT
xvfb_start >/dev/null || { echo "FAIL: no X server"; exit 1; }

# Whether the game's own handlers are in place: the process runs the game
# and catches both SIGTERM and SIGINT (signals 15 and 2: bits 14 and 1 of
# SigCgt). The process starts as a copy of this shell, which catches
# SIGTERM itself until it resets its handlers and runs the game: seen then,
# a signal sent "after the handler" reached the shell or the dynamic loader.
game_real=$(readlink -f "$exe")
catches_close_signals() {
    local mask
    [ "$(readlink "/proc/$GAME_PID/exe" 2>/dev/null)" = "$game_real" ] || return 1
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$GAME_PID/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && [ $((0x$mask & 0x4002)) = $((0x4002)) ]
}

# Seconds after the game's handler is in place; 0 is at once.
moments=(0 0.005 0.01 0.02 0.05 0.1 0.15 0.2 0.3 0.5 0.8 1.5)
failures=0
slowest=0
for round in $(seq "$rounds"); do
    for moment in "${moments[@]}"; do
        signal=TERM
        [ $((round % 2)) = 1 ] || signal=INT
        game_start_apart "$root" "$exe"
        # Bounded: 2000 looks, a few seconds. Sent without them, the signal
        # would prove nothing about the game.
        seen=0
        for _ in $(seq 2000); do
            catches_close_signals && { seen=1; break; }
            kill -0 "$GAME_PID" 2>/dev/null || break
        done
        if [ "$seen" = 0 ]; then
            echo "FAIL: SIG$signal at $moment s: the game's handlers never showed; it printed:"
            game_stop
            head -n 5 "$GAME_LOG" "$GAME_ERR"
            failures=$((failures + 1))
            continue
        fi
        [ "$moment" = 0 ] || sleep "$moment"
        sent=$(date +%s%N)
        kill -"$signal" "$GAME_PID" 2>/dev/null || true
        if ! game_wait_exit 5 >/dev/null; then
            echo "FAIL: SIG$signal at $moment s: the game did not end within 5 s"
            failures=$((failures + 1))
            continue
        fi
        ms=$((($(date +%s%N) - sent) / 1000000))
        echo "SIG$signal at $moment s: exit code $GAME_EXIT after $ms ms"
        [ "$ms" -le "$slowest" ] || slowest=$ms
        if [ "$GAME_EXIT" != 0 ] || [ -s "$GAME_LOG" ] || [ -s "$GAME_ERR" ] || [ "$ms" -gt 1000 ]; then
            echo "FAIL: SIG$signal at $moment s: exit code $GAME_EXIT after $ms ms; it printed:"
            head -n 5 "$GAME_LOG" "$GAME_ERR"
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" = 0 ] || { echo "FAIL: $failures of $((rounds * ${#moments[@]})) close requests"; exit 1; }
echo "PASS: $((rounds * ${#moments[@]})) close requests during start-up, each ended with 0 and nothing printed" \
    "(the slowest after $slowest ms)"
