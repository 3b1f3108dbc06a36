#!/usr/bin/env bash
# The game starts no session services and leaves nothing behind. Where no
# session bus runs (DBUS_SESSION_BUS_ADDRESS unset, no bus at
# $XDG_RUNTIME_DIR/bus: an ssh -X session, a bare X session), a start from
# the menu to Escape, under a private Xvfb and a HOME of its own, must:
#  - run no other program: no dbus-launch (found or not along PATH), no
#    dbus-daemon, nothing (seen with strace -f where it can trace);
#  - leave no process behind that was started with its environment;
#  - leave HOME as it was: no ~/.dbus;
# and exit with code 0, printing nothing. The case that matters most needs
# the Debian package dbus-x11 (dbus-launch); without it the check says so
# and still looks for any attempt to run it.
#   checks/session_bus_check.sh
#   checks/session_bus_check.sh --help
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# Needs the Debian packages xvfb, xdotool, x11-apps and x11-utils; strace
# for the closest look.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
[ $# -eq 0 ] || usage_from_header 2
xvfb_need_tools xdpyinfo || exit 2
xvfb_find_game "$root" || exit 2

home=$(mktemp -d)
runtime=$(mktemp -d)
cleanup() {
    xvfb_cleanup
    # Whatever still runs with this check's HOME was started by the game.
    local pid
    for pid in $(started_here); do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$home" "$runtime"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The processes whose environment names this check's HOME.
started_here() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != "$$" ] || continue
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "HOME=$home" && echo "$pid"
    done
    return 0
}

tracer=()
if command -v strace >/dev/null 2>&1 && strace -f -qq -o /dev/null true 2>/dev/null; then
    tracer=(strace -f -qq -e trace=execve -o "$home.trace")
else
    echo "strace cannot trace here: looking only at processes and files left behind"
fi
if command -v dbus-launch >/dev/null 2>&1; then
    echo "dbus-launch is installed ($(command -v dbus-launch)): libdbus would autolaunch a bus"
else
    echo "dbus-launch is not installed (Debian's dbus-x11): only attempts to run it can be seen"
fi

xvfb_start >/dev/null || fail "no X server"
game_start_apart "$root" env -u DBUS_SESSION_BUS_ADDRESS -u DBUS_SYSTEM_BUS_ADDRESS HOME="$home" \
    XDG_RUNTIME_DIR="$runtime" "${tracer[@]}" "$exe"
game_find_window >/dev/null || fail "no game window"
findings=0
if ! game_quit_from_menu >/dev/null; then
    echo "FAIL: Escape in the menu did not end the game, and all it started, with exit code 0 (${GAME_EXIT:-still running})"
    findings=$((findings + 1))
fi
if [ -s "$GAME_LOG" ] || [ -s "$GAME_ERR" ]; then
    echo "FAIL: the game printed: $(cat "$GAME_LOG" "$GAME_ERR")"
    findings=$((findings + 1))
fi
# A daemon that forked away has a moment to show itself.
sleep 1
if [ ${#tracer[@]} -gt 0 ]; then
    others=$(grep 'execve(' "$home.trace" | grep -vF "execve(\"$exe\"" || true)
    rm -f "$home.trace"
    if [ -n "$others" ]; then
        echo "FAIL: the game ran $(wc -l <<<"$others") other program(s):"
        head -n 5 <<<"$others"
        findings=$((findings + 1))
    else
        echo "ok: the game ran no other program"
    fi
fi
left=$(started_here)
if [ -n "$left" ]; then
    echo "FAIL: processes started by the game outlive it:"
    for pid in $left; do
        echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)"
    done
    findings=$((findings + 1))
else
    echo "ok: no process started by the game outlives it"
fi
if [ -n "$(ls -A "$home")" ]; then
    echo "FAIL: the game left files in HOME: $(cd "$home" && find . | head -n 5 | tr '\n' ' ')"
    findings=$((findings + 1))
else
    echo "ok: HOME is as it was"
fi
[ "$findings" = 0 ] || exit 1
echo "PASS: with no session bus, the game started no service and left nothing behind"
