#!/usr/bin/env bash
# Flips per second and CPU seconds per second of the real game on a private
# Xvfb with a window manager (openbox), with the flip synchronised to
# vertical blank (the game's default) and without it
# (SDL12COMPAT_SYNC_TO_VBLANK=0); then, synchronised, whether a minimised and
# a covered window keep the game alive and responsive.
#   tools/flip_rate.sh [seconds per measurement]      (default 5)
#   tools/flip_rate.sh SECONDS scale [rounds]
# The second form measures only the menu, on a 1280x800 screen unless
# XVFB_SCREEN says otherwise, with the game's own choice of scaling filter
# and with SDL12COMPAT_SCALE_METHOD=linear and =nearest, in turn, for a few
# rounds (default 3), so that a busy machine weighs on each alike.
# The game is $BRICKFALL_EXE when set, else build/brickfall. Flips are
# counted by a small preloaded wrapper around SDL_Flip built here with c++.
# Needs xvfb, xdotool, x11-utils, openbox and a C++ compiler.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
asked_screen=${XVFB_SCREEN:-}
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"

seconds=${1:-5}
xvfb_need_tools xdpyinfo openbox c++ || exit 2
xvfb_find_game "$root" || exit 2

cleanup() {
    xvfb_cleanup
    [ -z "${shim_dir:-}" ] || rm -rf "$shim_dir"
}
trap cleanup EXIT

# The wrapper keeps its count in a file the script reads while the game runs.
shim_dir=$(mktemp -d)
cat >"$shim_dir/count.cpp" <<'EOF'
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
struct SDL_Surface;
extern "C" int SDL_Flip(SDL_Surface* screen)
{
    using Flip = int (*)(SDL_Surface*);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    static unsigned long flips = 0;
    static const char* file = getenv("FLIP_COUNT_FILE");
    int result = real(screen);
    if (++flips % 10 == 0 && file != nullptr) {
        FILE* f = fopen(file, "w");
        if (f != nullptr) {
            fprintf(f, "%lu\n", flips);
            fclose(f);
        }
    }
    return result;
}
EOF
c++ -O2 -shared -fPIC -o "$shim_dir/count.so" "$shim_dir/count.cpp" -ldl

flips() { cat "$shim_dir/flips" 2>/dev/null || echo 0; }
# utime + stime of the game, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }

start_game() {
    rm -f "$shim_dir/flips"
    (cd "$root" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 LD_PRELOAD="$shim_dir/count.so" \
        FLIP_COUNT_FILE="$shim_dir/flips" "$@" "$exe") </dev/null >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    game_find_window >/dev/null
}

# Prints "<flips/s> <cpu s/s>" over $seconds.
measure() {
    local f0 c0 t0 f1 c1 t1 hz
    hz=$(getconf CLK_TCK)
    f0=$(flips)
    c0=$(cpu_ticks)
    t0=$(date +%s%N)
    sleep "$seconds"
    f1=$(flips)
    c1=$(cpu_ticks)
    t1=$(date +%s%N)
    awk -v f=$((f1 - f0)) -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v hz="$hz" \
        'BEGIN { printf "%.1f %.2f\n", f / (t / 1e9), (c / hz) / (t / 1e9) }'
}

if [ "${2:-}" = scale ]; then
    XVFB_SCREEN=${asked_screen:-1280x800x24}
fi
xvfb_start --wm >/dev/null || { echo "FAIL: no X server with a window manager"; exit 1; }

if [ "${2:-}" = scale ]; then
    echo "menu on $XVFB_SCREEN under openbox, $seconds s a measurement"
    for round in $(seq "${3:-3}"); do
        for method in default linear nearest; do
            if [ "$method" = default ]; then
                start_game env -u SDL12COMPAT_SCALE_METHOD
            else
                start_game env SDL12COMPAT_SCALE_METHOD="$method"
            fi
            sleep 1
            read -r rate cpu < <(measure)
            echo "round $round, scale $method: $rate flips/s, $cpu CPU s/s"
            game_quit_from_menu >/dev/null || { echo "FAIL: the game did not quit"; exit 1; }
        done
    done
    exit 0
fi

for sync in default 0; do
    if [ "$sync" = default ]; then start_game env; else start_game env SDL12COMPAT_SYNC_TO_VBLANK=0; fi
    game_key Return Return # into play
    read -r rate cpu < <(measure)
    echo "sync $sync: $rate flips/s, $cpu CPU s/s (play, ${seconds} s)"
    game_key Escape
    game_quit_from_menu >/dev/null || { echo "FAIL: the game did not quit"; exit 1; }
done

# Minimised, then covered: the game must still flip when it comes back and
# answer the keyboard.
start_game env
game_key Return Return
xdotool windowminimize --sync "$GAME_WINDOW" 2>/dev/null || xdotool windowminimize "$GAME_WINDOW"
read -r rate cpu < <(measure)
echo "minimised: $rate flips/s, $cpu CPU s/s"
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null || xdotool windowmap "$GAME_WINDOW"
read -r rate cpu < <(measure)
echo "restored: $rate flips/s, $cpu CPU s/s"
[ "${rate%.*}" -gt 10 ] || { echo "FAIL: the game does not flip after it came back"; exit 1; }
# A window of another program over the whole screen.
xmessage -geometry 640x400+0+0 "cover" >/dev/null 2>&1 &
cover=$!
sleep 0.5
read -r rate cpu < <(measure)
echo "covered: $rate flips/s, $cpu CPU s/s"
kill "$cover" 2>/dev/null || true
wait "$cover" 2>/dev/null || true
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null || true
read -r rate cpu < <(measure)
echo "uncovered: $rate flips/s, $cpu CPU s/s"
[ "${rate%.*}" -gt 10 ] || { echo "FAIL: the game does not flip after it was uncovered"; exit 1; }
game_key Escape
game_quit_from_menu >/dev/null || { echo "FAIL: the game did not quit after minimise and cover"; exit 1; }
echo "PASS: minimised and covered, the game came back and quit with 0"
