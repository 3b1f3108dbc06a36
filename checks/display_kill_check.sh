#!/usr/bin/env bash
# The X server killed under the game at any moment, start-up included, must
# end it with one line of its own on standard output, nothing on standard
# error and exit code 1 within 5 s: never Xlib's "XIO: fatal IO error"
# lines, a hang or a crash. Each run has a fresh Xvfb, killed with SIGKILL
# (a crash) and with SIGTERM (an ordinary shutdown or logout) at each of
# these moments:
#   0 ... 1.5     seconds after the game started: before it connects, while
#                 SDL opens the display, sets the mode, loads the images
#   window        as soon as its window has a name
#   menu          a second after that
#   play          in play (Enter, Enter, a second)
# A kill before the game connects ends it with "Unable to ..." (there was
# no display to lose); later ones with "Lost the display: ...".
# With --tcp the game reaches the server over TCP, at 127.0.0.1 on a display
# numbered 100 or more (port 6100 and up), instead of its local socket.
#   checks/display_kill_check.sh [--tcp] [ROUNDS]   (default: 1, 15 moments
#                                                    x 2 signals = 30 runs a
#                                                    round)
#   checks/display_kill_check.sh --help             this text
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# Needs the Debian packages xvfb, xdotool and x11-utils.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
over=()
if [ "${1:-}" = --tcp ]; then
    over=(--tcp)
    shift
fi
[ $# -le 1 ] || usage_from_header 2
rounds=${1:-1}
case $rounds in '' | *[!0-9]*) usage_from_header 2 ;; esac
xvfb_need_tools xdpyinfo || exit 2
xvfb_find_game "$root" || exit 2

trap xvfb_cleanup EXIT
moments=(0 0.02 0.05 0.1 0.15 0.2 0.3 0.45 0.6 0.8 1.0 1.5 window menu play)
line_pattern='^(Lost the display: |Unable to init SDL: |Unable to set 640x400 video: )'

# Waits for the game's window; quietly, since a run may lose the race.
window_quietly() {
    game_find_window >/dev/null 2>&1
}

# One run: start, wait for the moment, kill the server, judge the end.
run_one() {
    local moment=$1 signal=$2 killed ms line
    xvfb_start "${over[@]}" >/dev/null || { echo "FAIL $moment $signal: no X server"; return 1; }
    game_start_apart "$root" "$exe"
    case $moment in
        window) window_quietly || true ;;
        menu) window_quietly && sleep 1 ;;
        play) window_quietly && game_key Return Return && sleep 1 ;;
        *) sleep "$moment" ;;
    esac
    killed=$(date +%s%N)
    kill "-$signal" "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    if ! game_wait_exit 5 >/dev/null; then
        echo "FAIL $moment $signal: the game did not end within 5 s; standard output and error:"
        head -n 20 "$GAME_LOG" "$GAME_ERR"
        xvfb_cleanup
        return 1
    fi
    ms=$((($(date +%s%N) - killed) / 1000000))
    line=$(head -n 1 "$GAME_LOG")
    if [ "$GAME_EXIT" != 1 ] || [ "$(wc -l <"$GAME_LOG")" != 1 ] || [ -s "$GAME_ERR" ] ||
        ! grep -Eq "$line_pattern" "$GAME_LOG"; then
        echo "FAIL $moment $signal: exit code $GAME_EXIT after $ms ms; standard output and error:"
        head -n 20 "$GAME_LOG" "$GAME_ERR"
        xvfb_cleanup
        return 1
    fi
    echo "ok $moment $signal: exit 1 after $ms ms: $line"
    xvfb_cleanup
}

failures=0
runs=0
for _ in $(seq "$rounds"); do
    for moment in "${moments[@]}"; do
        for signal in KILL TERM; do
            runs=$((runs + 1))
            run_one "$moment" "$signal" || failures=$((failures + 1))
        done
    done
done
[ "$failures" = 0 ] || { echo "FAIL: $failures of $runs runs"; exit 1; }
how=""
[ ${#over[@]} = 0 ] || how=" (over TCP)"
echo "PASS: $runs kills of the X server$how, each ended with one line and exit 1 within 5 s"
