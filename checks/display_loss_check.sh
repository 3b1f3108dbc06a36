#!/usr/bin/env bash
# A display that dies under the game must end it: the game says
# "Lost the display: <reason>" on standard output, nothing on standard error
# (no Xlib error dump), and exits with a non-zero code within 5 s, instead of
# spinning in Xlib's exit path or drawing on into nothing. Three ways to
# lose it, each during play on a private Xvfb:
#   server       the X server is killed
#   windowkill   the game's connection is killed (xdotool windowkill)
#   windowclose  the game's window is destroyed (xdotool windowclose)
# and two starts that must stay quiet:
#   quiet        XDG_RUNTIME_DIR unset: nothing on either output, Escape
#                quits with 0 (libwayland would complain if it were tried)
#   lowmem       150, 200, 250, 300, 350, 400 and 500 MB of address space
#                (ulimit -v), too little for a GL driver: at each the game
#                either runs (Escape quits with 0, nothing printed) or ends
#                with exit 1 and one line of its own, never by a signal, nor
#                with Mesa's "failed to load driver" or Xlib's error dump
#   checks/display_loss_check.sh [case...]      (default: all five)
#   checks/display_loss_check.sh --help         this text
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# Needs the Debian packages xvfb, xdotool and x11-utils.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
for how in "$@"; do
    case $how in
        server | windowkill | windowclose | quiet | lowmem) ;;
        *) usage_from_header 2 ;;
    esac
done

xvfb_need_tools xdpyinfo || exit 2
xvfb_find_game "$root" || exit 2

trap xvfb_cleanup EXIT
failures=0

# The game's window, or a failed case that says why there is none.
window_or_fail() {
    game_find_window >"$XVFB_WORK/find" 2>&1 && return
    echo "FAIL $1: $(cat "$XVFB_WORK/find")"
    echo "standard error:"
    head -n 20 "$XVFB_WORK/err"
    xvfb_cleanup
    return 1
}

# One case on a fresh server; the game's standard output and error are kept
# apart, so the line is known to be on standard output.
run_case() {
    local how=$1 out err start ms
    xvfb_start >/dev/null || { echo "FAIL $how: no X server"; return 1; }
    out=$XVFB_WORK/out
    err=$XVFB_WORK/err
    (cd "$root" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$exe") </dev/null >"$out" 2>"$err" &
    GAME_PID=$!
    GAME_LOG=$out
    window_or_fail "$how" || return 1
    game_key Return Return # into play
    start=$(date +%s%N)
    case $how in
        server)
            kill "$XVFB_PID"
            wait "$XVFB_PID" 2>/dev/null || true
            XVFB_PID=""
            ;;
        windowkill | windowclose) xdotool "$how" "$GAME_WINDOW" ;;
    esac
    if ! game_wait_exit 5 >/dev/null; then
        echo "FAIL $how: the game did not end within 5 s"
        xvfb_cleanup
        return 1
    fi
    ms=$((($(date +%s%N) - start) / 1000000))
    local line
    line=$(grep -m 1 '^Lost the display: ' "$out" || true)
    if [ "$GAME_EXIT" = 0 ] || [ -z "$line" ] || [ "$(wc -l <"$out")" != 1 ] || [ -s "$err" ]; then
        echo "FAIL $how: exit code $GAME_EXIT after $ms ms; standard output:"
        cat "$out"
        echo "standard error:"
        head -n 20 "$err"
        xvfb_cleanup
        return 1
    fi
    echo "ok $how: exit code $GAME_EXIT after $ms ms: $line"
    xvfb_cleanup
}

# A normal start and quit with XDG_RUNTIME_DIR unset says nothing at all.
quiet_case() {
    xvfb_start >/dev/null || { echo "FAIL quiet: no X server"; return 1; }
    local out=$XVFB_WORK/out err=$XVFB_WORK/err
    (cd "$root" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$exe") \
        </dev/null >"$out" 2>"$err" &
    GAME_PID=$!
    GAME_LOG=$out
    window_or_fail quiet || return 1
    if ! game_quit_from_menu >/dev/null || [ -s "$out" ] || [ -s "$err" ]; then
        echo "FAIL quiet: exit code $GAME_EXIT; standard output and error:"
        cat "$out" "$err"
        xvfb_cleanup
        return 1
    fi
    echo "ok quiet: XDG_RUNTIME_DIR unset, nothing printed, exit code 0"
    xvfb_cleanup
}

lowmem_case() {
    local limit=$1
    xvfb_start >/dev/null || { echo "FAIL lowmem $limit: no X server"; return 1; }
    local out=$XVFB_WORK/out err=$XVFB_WORK/err how
    (cd "$root" && ulimit -v "$limit" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$exe") \
        </dev/null >"$out" 2>"$err" &
    GAME_PID=$!
    GAME_LOG=$out
    if game_find_window >/dev/null 2>&1; then
        how="ran and quit"
        game_quit_from_menu >/dev/null || true
    else
        how="ended"
        game_wait_exit 5 >/dev/null || true
    fi
    if [ -s "$err" ] || { [ "$GAME_EXIT" != 0 ] && { [ "$GAME_EXIT" != 1 ] || [ "$(wc -l <"$out")" != 1 ]; }; } ||
        { [ "$GAME_EXIT" = 0 ] && [ -s "$out" ]; }; then
        echo "FAIL lowmem $limit: $how with exit code $GAME_EXIT; standard output and error:"
        head -n 20 "$out" "$err"
        xvfb_cleanup
        return 1
    fi
    echo "ok lowmem $limit KB: $how with exit code $GAME_EXIT $(head -n 1 "$out")"
    xvfb_cleanup
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(server windowkill windowclose quiet lowmem)
for how in "${cases[@]}"; do
    case $how in
        quiet) quiet_case || failures=$((failures + 1)) ;;
        lowmem)
            for limit in 150000 200000 250000 300000 350000 400000 500000; do
                lowmem_case "$limit" || failures=$((failures + 1))
            done
            ;;
        *) run_case "$how" || failures=$((failures + 1)) ;;
    esac
done
[ "$failures" = 0 ] || { echo "FAIL: $failures case(s)"; exit 1; }
echo "PASS: the game ends with a line when its display is lost"
