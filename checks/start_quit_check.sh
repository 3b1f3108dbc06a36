#!/usr/bin/env bash
# Starts and quits the game RUNS times in a row on one private Xvfb, the
# three ways a player ends it from the menu in turn: Escape, the window
# manager's close (a WM_DELETE_WINDOW message) and SIGTERM (a logout). Every
# run must show its window, end with exit code 0 within 10 s and print
# nothing on either output; a watch thread that is not stopped and joined,
# or that outlives its connection, shows here as a hang, a crash or a line.
#   checks/start_quit_check.sh [RUNS]      (default: 200)
#   checks/start_quit_check.sh --help      this text
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall;
# the window manager's message is sent by $BRICKFALL_WM_CLOSE (default
# build/tests/wm_close). Needs the Debian packages xvfb, xdotool and
# x11-utils.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2

runs=${1:-200}
case $runs in '' | *[!0-9]*) usage_from_header 2 ;; esac
wm_close=${BRICKFALL_WM_CLOSE:-$root/build/tests/wm_close}
xvfb_need_tools xdpyinfo || exit 2
xvfb_find_game "$root" || exit 2
[ -x "$wm_close" ] || { echo "no wm_close at $wm_close: build the tests first"; exit 2; }

trap xvfb_cleanup EXIT
xvfb_start >/dev/null || { echo "FAIL: no X server"; exit 1; }

# This run's window, found by its process so a window of the run before that
# the server has not yet taken down never counts. Waits up to 30 s.
own_window() {
    local _
    GAME_WINDOW=""
    for _ in $(seq 600); do
        GAME_WINDOW=$(xdotool search --all --pid "$GAME_PID" --name Brickfall 2>/dev/null | head -n 1 || true)
        [ -n "$GAME_WINDOW" ] && return 0
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

failures=0
ways=(escape wmclose sigterm)
declare -A counts=([escape]=0 [wmclose]=0 [sigterm]=0)
start=$SECONDS
for run in $(seq "$runs"); do
    way=${ways[$((run % 3))]}
    game_start_apart "$root" "$exe"
    if ! own_window; then
        echo "FAIL run $run ($way): no window; standard output and error:"
        cat "$GAME_LOG" "$GAME_ERR"
        failures=$((failures + 1))
        xvfb_cleanup
        xvfb_start >/dev/null || { echo "FAIL: no X server"; exit 1; }
        continue
    fi
    case $way in
        escape)
            xdotool windowfocus --sync "$GAME_WINDOW" >/dev/null 2>&1 || true
            xdotool key --window "$GAME_WINDOW" Escape
            ;;
        wmclose) "$wm_close" "$GAME_WINDOW" ;;
        sigterm) kill -TERM "$GAME_PID" ;;
    esac
    if ! game_wait_exit 10 >/dev/null; then
        echo "FAIL run $run ($way): the game did not end within 10 s"
        failures=$((failures + 1))
    elif [ "$GAME_EXIT" != 0 ] || [ -s "$GAME_LOG" ] || [ -s "$GAME_ERR" ]; then
        echo "FAIL run $run ($way): exit code $GAME_EXIT; standard output and error:"
        head -n 40 "$GAME_LOG" "$GAME_ERR"
        failures=$((failures + 1))
    else
        counts[$way]=$((counts[$way] + 1))
    fi
done
echo "$runs runs in $((SECONDS - start)) s: exit 0 and quiet after Escape ${counts[escape]}," \
    "the window manager's close ${counts[wmclose]}, SIGTERM ${counts[sigterm]}"
[ "$failures" = 0 ] || { echo "FAIL: $failures run(s)"; exit 1; }
echo "PASS: $runs starts and quits"
