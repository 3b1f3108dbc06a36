#!/usr/bin/env bash
# The inside of checks/wayland_check.sh, run in each Debian system it made
# (12, 13) with the package, checks/lib/wayland_keys.c and this script in the
# same folder:
#   wayland_inside.sh RUNS ROUNDS
# RUNS compositor kills per signal in play, ROUNDS times the start-up kills.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-3}
rounds=${2:-1}
fail() {
    echo "FAIL: $*"
    exit 1
}

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -q -o Acquire::Retries=3 "$@"; }
apt_get update >/dev/null
apt_get install -y "$here"/brickfall_*.deb >"$here/apt-game.log" 2>&1 ||
    { tail -20 "$here/apt-game.log"; fail "the package did not install"; }
# Debian 13 has libweston 14, Debian 12 libweston 10 (its desktop-surface
# calls in a library of their own).
libweston=$(apt-cache search --names-only '^libweston-[0-9]+-dev$' | sed -n 's/^libweston-\([0-9]*\)-dev .*/\1/p' |
    sort -n | tail -n 1)
[ -n "$libweston" ] || fail "no libweston-N-dev in this release"
# Weston 10 (Debian 12) names its backends by file. SDL 2.26's Wayland
# driver makes its window for desktop GL whatever the renderer, so without
# libGL (and Mesa's software driver, on a compositor with no GPU) the game
# can only say "Unable to set 640x400 video: EGL not initialized"; every
# Debian 12 desktop has both, and so does this system there.
backend=headless
desktop=()
if [ "$libweston" -lt 12 ]; then
    backend=headless-backend.so
    desktop=(libgl1 libgl1-mesa-dri)
fi
apt_get install -y --no-install-recommends weston "libweston-$libweston-dev" "${desktop[@]}" gcc libc6-dev pkg-config \
    >"$here/apt-weston.log" 2>&1 || { tail -20 "$here/apt-weston.log"; fail "weston did not install"; }
modules=("libweston-$libweston" wayland-server)
! pkg-config --exists "libweston-desktop-$libweston" || modules+=("libweston-desktop-$libweston")
echo "weston $(dpkg-query -W -f='${Version}' weston), SDL 2 $(dpkg-query -W -f='${Version}' libsdl2-2.0-0)," \
    "SDL 1.2: $(dpkg -S "$(readlink -f /usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0)" | cut -d: -f1)" \
    "$(dpkg-query -W -f='${Version}' "$(dpkg -S "$(readlink -f /usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0)" | cut -d: -f1)")"
# shellcheck disable=SC2046 # pkg-config's flags are words
gcc -std=gnu11 -Wall -Wextra -Werror -shared -fPIC -o "$here/wayland_keys.so" "$here/wayland_keys.c" \
    $(pkg-config --cflags --libs "${modules[@]}") || fail "the keyboard module did not build"

export XDG_RUNTIME_DIR=$here/run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export BRICKFALL_KEYS_FIFO=$here/keys BRICKFALL_KEYS_REPORT=$here/report
rm -f "$BRICKFALL_KEYS_FIFO"
mkfifo "$BRICKFALL_KEYS_FIFO"
WESTON_PID=""
GAME_PID=""
GAME_CODE=""
GAME_TOOK=""
stop_all() {
    local pid
    for pid in "$GAME_PID" "$WESTON_PID"; do
        [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
        [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
    done
    GAME_PID=""
    WESTON_PID=""
}
trap stop_all EXIT

# With "bare", no keyboard module: a compositor with no input device.
start_weston() {
    local _ keys=(--modules="$here/wayland_keys.so")
    [ "${1:-}" != bare ] || keys=()
    rm -f "$XDG_RUNTIME_DIR"/wayland-check* "$here/weston.log"
    weston --backend="$backend" --width=1280 --height=800 --socket=wayland-check \
        "${keys[@]}" --log="$here/weston.log" >/dev/null 2>&1 &
    WESTON_PID=$!
    for _ in $(seq 200); do
        if [ -S "$XDG_RUNTIME_DIR/wayland-check" ] &&
            { [ ${#keys[@]} = 0 ] || grep -q "wayland_keys: a keyboard" "$here/weston.log" 2>/dev/null; }; then
            return 0
        fi
        sleep 0.05
    done
    cat "$here/weston.log"
    fail "weston did not start"
}

# As a player's Wayland session starts it: no X display, no driver named.
start_game() {
    (cd / && exec env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=wayland-check /usr/games/brickfall) \
        </dev/null >"$here/game.out" 2>"$here/game.err" &
    GAME_PID=$!
}

# The compositor's view of the surface that has the keyboard.
report() {
    : >"$BRICKFALL_KEYS_REPORT"
    echo report >"$BRICKFALL_KEYS_FIFO"
    local _
    for _ in $(seq 50); do
        [ -s "$BRICKFALL_KEYS_REPORT" ] && break
        sleep 0.1
    done
    cat "$BRICKFALL_KEYS_REPORT"
}

# Waits until the game's surface has the keyboard, at most 30 s.
wait_focus() {
    local _ seen=""
    for _ in $(seq 60); do
        seen=$(report)
        case $seen in "focus none"* | "") ;; *) echo "$seen"; return 0 ;; esac
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.5
    done
    echo "the game's surface never got the keyboard ($seen); it said:"
    cat "$here/game.out" "$here/game.err"
    return 1
}

key() {
    echo "key $1" >"$BRICKFALL_KEYS_FIFO"
    sleep 0.5
}

# Waits at most $1 s for the game to end; sets GAME_CODE (its exit code)
# and GAME_TOOK (milliseconds), or fails.
wait_game() {
    local _ t0
    t0=$(date +%s%N)
    for _ in $(seq $(($1 * 20))); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        echo "still running after $1 s: $(grep State /proc/"$GAME_PID"/status)"
        return 1
    fi
    GAME_CODE=0
    wait "$GAME_PID" || GAME_CODE=$?
    GAME_TOOK=$((($(date +%s%N) - t0) / 1000000))
    GAME_PID=""
}

echo "== start, full screen, keys"
start_weston
start_game
seen=$(wait_focus) || fail "no focus: $seen"
echo "compositor: $seen"
case $seen in
    "focus 1280x800 fullscreen 1 output 1280x800") ;;
    *) fail "the game is not full screen on the 1280x800 output" ;;
esac
# There is no X server here and DISPLAY is unset: the surface above is the
# Wayland driver's.
grep -q libwayland-client "/proc/$GAME_PID/maps" || fail "the game has not loaded libwayland-client"
# A toolkit loaded for window frames would hold a second connection and end
# the game with its own message when the compositor goes.
frames='libdecor/plugins|libgtk-|libgdk-'
if grep -E "$frames" "/proc/$GAME_PID/maps" >/dev/null; then
    fail "the game has loaded a frame toolkit: $(grep -oE "[^ ]*($frames)[^ ]*" "/proc/$GAME_PID/maps" | sort -u | paste -sd ' ')"
fi
key 28 # menu: a game starts, its panel shows
sleep 0.5
key 28 # the panel closes, play runs
key 1  # back to the menu
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || { cat "$here/game.out"; fail "Enter, Enter, Escape ended the game: keys were lost"; }
key 1 # quit from the menu
wait_game 5 || fail "Escape in the menu did not end the game"
[ "$GAME_CODE" = 0 ] || { cat "$here/game.out"; fail "Escape in the menu ended the game with $GAME_CODE"; }
echo "Enter, Enter, Escape kept it running; Escape quit with 0 in $GAME_TOOK ms"
[ ! -s "$here/game.out" ] || { cat "$here/game.out"; fail "the game printed on a quit"; }
[ ! -s "$here/game.err" ] || echo "standard error (libraries): $(paste -sd '|' "$here/game.err")"
stop_all

# One line of the game's own and exit code 1, the line starting with one of
# the prefixes given; else fails with what it said.
judge_end() {
    local what=$1 lines
    shift
    lines=$(grep -c "" "$here/game.out" || true)
    echo "$what: exit $GAME_CODE after $GAME_TOOK ms, $lines line(s): $(paste -sd '|' "$here/game.out")"
    [ ! -s "$here/game.err" ] || echo "  standard error (libraries): $(paste -sd '|' "$here/game.err")"
    [ "$GAME_CODE" = 1 ] || fail "$what: exit code $GAME_CODE, not 1"
    [ "$lines" = 1 ] || fail "$what: $lines lines, not one"
    local prefix
    for prefix in "$@"; do
        if grep -q "^$prefix" "$here/game.out"; then return 0; fi
    done
    fail "$what: not the game's line"
}

echo "== a compositor with no input device"
start_weston bare
start_game
wait_game 10 || fail "the game did not end within 10 s on a compositor with no input device"
judge_end "no input device" "Unable to set 640x400 video: the Wayland compositor at wayland-check has no input device"
stop_all

# The compositor killed across start-up: before the game connects, while
# SDL connects, sets the mode and loads the images, and just after. Each
# ends the game within 5 s with "Unable to set 640x400 video: ..." (nothing
# to lose yet) or "Lost the display: ...".
moments=(0 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.5 0.6 0.7 0.85 1.0 1.25 1.5)
echo "== the compositor killed during start-up: ${#moments[@]} moments from 0 to 1.5 s x KILL, TERM x $rounds"
for _ in $(seq "$rounds"); do
    for moment in "${moments[@]}"; do
        for signal in KILL TERM; do
            start_weston
            start_game
            sleep "$moment"
            kill -"$signal" "$WESTON_PID"
            wait_game 5 || fail "the compositor went ($signal) at $moment s and the game did not end within 5 s"
            wait "$WESTON_PID" 2>/dev/null || true
            WESTON_PID=""
            judge_end "SIG$signal at $moment s" "Lost the display: " "Unable to set 640x400 video: "
            stop_all
        done
    done
done

echo "== the compositor killed in play"
for signal in KILL TERM; do
    for run in $(seq "$runs"); do
        start_weston
        start_game
        wait_focus >/dev/null || fail "no focus"
        key 28 # into a game, for half the runs further into play
        [ $((run % 2)) = 0 ] || key 28
        kill -"$signal" "$WESTON_PID"
        wait_game 5 || fail "the compositor went ($signal) and the game did not end within 5 s"
        wait "$WESTON_PID" 2>/dev/null || true
        WESTON_PID=""
        judge_end "SIG$signal, run $run" "Lost the display: "
        stop_all
    done
done
echo "PASS: full screen on Wayland, keys taken; no input device refused, and a compositor lost during start-up or in play ends the game with its line and exit 1"
