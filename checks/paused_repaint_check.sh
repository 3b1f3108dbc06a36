#!/usr/bin/env bash
# A paused game shows its paused picture whenever the window system asks
# for it, with no key pressed, with no window manager and under openbox:
#  - another window mapped over the paused game and closed again leaves
#    no trace: the screen is the paused picture it was before;
#  - the screen changing size (RandR, 1920x1080 to 1024x768) while paused
#    shows the whole paused picture, "PAUSED" and all, scaled and centred
#    on the new screen, and the game's window covers that screen;
# then P resumes, and Escape twice quits with exit code 0.
#   checks/paused_repaint_check.sh [screenshot folder]   (default: frames/)
#   checks/paused_repaint_check.sh --help
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# Needs the Debian packages xvfb, xdotool, x11-apps (xwd, xlogo),
# x11-utils, x11-xserver-utils (xrandr), imagemagick and openbox.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
[ $# -le 1 ] || usage_from_header 2
case ${1:-} in -*) usage_from_header 2 ;; esac
shots=${1:-$root/frames}

xvfb_need_tools xdpyinfo xprop xrandr xwininfo xlogo compare openbox || exit 2
xvfb_find_game "$root" || exit 2
mkdir -p "$shots"

COVER_PID=""
cleanup() {
    [ -z "$COVER_PID" ] || kill "$COVER_PID" 2>/dev/null || true
    xvfb_cleanup
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The 640x400 picture on a WxH screen, scaled by the largest factor that
# fits and centred, as ImageMagick's crop geometry.
picture_area() {
    awk -v size="$1" 'BEGIN {
        split(size, s, "x")
        k = s[1] / 640; if (s[2] / 400 < k) k = s[2] / 400
        w = int(640 * k); h = int(400 * k)
        printf "%dx%d+%d+%d\n", w, h, int((s[1] - w) / 2), int((s[2] - h) / 2)
    }'
}

# How far apart two screenshots' pictures are, each taken back to 640x400
# from the area it fills on its screen: ImageMagick's normalised RMSE, in
# thousandths.
picture_distance() {
    local a=$1 a_size=$2 b=$3 b_size=$4 out
    convert "xwd:$a" -crop "$(picture_area "$a_size")" +repage -resize '640x400!' "$XVFB_WORK/a.png"
    convert "xwd:$b" -crop "$(picture_area "$b_size")" +repage -resize '640x400!' "$XVFB_WORK/b.png"
    out=$(compare -metric RMSE "$XVFB_WORK/a.png" "$XVFB_WORK/b.png" null: 2>&1 || true)
    awk -v out="$out" 'BEGIN { sub(/.*\(/, "", out); sub(/\).*/, "", out); printf "%d\n", out * 1000 }'
}

# Pixels that differ between two screenshots of the same size.
pixels_differing() {
    compare -metric AE "xwd:$1" "xwd:$2" null: 2>&1 || true
}

window_geometry() {
    xwininfo -id "$GAME_WINDOW" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%sx%s+%s+%s", w, h, x, y }'
}

for wm in none openbox; do
    xvfb_cleanup
    XVFB_SCREEN=1920x1080x24
    xvfb_start >/dev/null || fail "no X server"
    xrandr --newmode 1024x768 0 1024 0 0 0 768 0 0 0 2>/dev/null || true
    xrandr --addmode screen 1024x768 || fail "xrandr could not add 1024x768"
    [ "$wm" = none ] || xvfb_wm_start || fail "no window manager"
    game_start "$root" "$exe"
    game_find_window >/dev/null || fail "no window, window manager $wm"
    game_key Return Return p
    sleep 1
    paused=$shots/paused_${wm}
    xvfb_screenshot "$paused.xwd"
    # The paused picture stands still: a second look is the same.
    sleep 1
    xvfb_screenshot "$XVFB_WORK/again.xwd"
    [ "$(pixels_differing "$paused.xwd" "$XVFB_WORK/again.xwd")" = 0 ] ||
        fail "window manager $wm: the paused game's picture changes"

    # Another window over the middle of the game, then gone.
    xlogo -geometry 900x600+500+200 -bg white -fg black >/dev/null 2>&1 &
    COVER_PID=$!
    covered=0
    for _ in $(seq 50); do
        sleep 0.2
        xvfb_screenshot "$XVFB_WORK/covered.xwd"
        [ "$(pixels_differing "$paused.xwd" "$XVFB_WORK/covered.xwd")" -gt 100000 ] && covered=1 && break
    done
    [ "$covered" = 1 ] || fail "window manager $wm: the covering window never showed"
    kill "$COVER_PID"
    wait "$COVER_PID" 2>/dev/null || true
    COVER_PID=""
    uncovered=$shots/paused_${wm}_uncovered
    differing=""
    for _ in $(seq 20); do
        sleep 0.25
        xvfb_screenshot "$uncovered.xwd"
        differing=$(pixels_differing "$paused.xwd" "$uncovered.xwd")
        [ "$differing" != 0 ] || break
    done
    convert "xwd:$uncovered.xwd" "$uncovered.png" && rm -f "$uncovered.xwd"
    [ "$differing" = 0 ] ||
        fail "window manager $wm: $differing pixels differ from the paused picture after the window over it closed ($uncovered.png)"
    echo "window manager $wm: a window over the paused game, closed: no trace"

    # The screen changes size while paused.
    xrandr --output screen --mode 1024x768 --fb 1024x768 || fail "xrandr could not make the screen 1024x768"
    resized=$shots/paused_${wm}_1024x768
    distance=1000
    geometry=""
    for _ in $(seq 20); do
        sleep 0.5
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at 1024x768: $(cat "$GAME_LOG")"
        xvfb_screenshot "$resized.xwd"
        geometry=$(window_geometry)
        distance=$(picture_distance "$paused.xwd" 1920x1080 "$resized.xwd" 1024x768)
        [ "$geometry" = 1024x768+0+0 ] && [ "$distance" -le 40 ] && break
    done
    convert "xwd:$resized.xwd" "$resized.png" && rm -f "$resized.xwd"
    convert "xwd:$paused.xwd" "$paused.png" && rm -f "$paused.xwd"
    echo "window manager $wm, screen 1024x768 while paused: window $geometry, picture $distance/1000" \
        "from the paused one ($resized.png)"
    [ "$geometry" = 1024x768+0+0 ] || fail "window manager $wm: the window is $geometry, not the 1024x768 screen"
    [ "$distance" -le 40 ] ||
        fail "window manager $wm: the picture on the 1024x768 screen is not the whole paused one, scaled and centred"
    game_key p Escape
    kill -0 "$GAME_PID" 2>/dev/null || fail "window manager $wm: the game ended on P and Escape: $(cat "$GAME_LOG")"
    game_quit_from_menu >/dev/null || fail "window manager $wm: Escape did not quit with 0"
done
echo "PASS: a paused game repaints its picture, with no window manager and under openbox: a window over it" \
    "left no trace, and a new screen size showed the whole picture"
