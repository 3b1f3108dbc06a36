#!/usr/bin/env bash
# The screen changes size under the game (RandR on Xvfb, as a player's
# monitor or display settings do), with no window manager and under
# openbox. Xvfb starts at 1920x1080; the game starts there, then the screen
# goes to 1280x800, 1024x768, 640x400 and back to 1920x1080. After each
# change, within a few seconds:
#  - the game's window covers the new screen, and the menu shows whole,
#    scaled by the largest factor that fits and centred, where the 640x400
#    screen shows it;
#  - at a whole scale (1280x800 is 2x) every game pixel is a clean 2x2
#    block (nearest-neighbour), and at the others (1.6x, 2.7x) the picture
#    is smoothed (many more colours than the crisp one has);
# and Escape then quits with exit code 0.
#   checks/screen_resize_check.sh [screenshot folder]   (default: frames/)
#   checks/screen_resize_check.sh --help
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# It starts from the repository root, where GFX/ is. Needs the Debian
# packages xvfb, xdotool, x11-apps, x11-utils, x11-xserver-utils (xrandr),
# imagemagick and openbox.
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

xvfb_need_tools xdpyinfo xprop xrandr xwininfo openbox /usr/bin/python3 || exit 2
xvfb_find_game "$root" || exit 2
mkdir -p "$shots"

trap xvfb_cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

sizes=(1280x800 1024x768 640x400 1920x1080)

# Xvfb's screen can shrink and grow back up to the size it started at, to
# the modes its one output knows; the others are added to it here.
add_modes() {
    local size
    for size in "${sizes[@]}"; do
        [ "$size" != 1920x1080 ] || continue
        xrandr --newmode "$size" 0 "${size%x*}" 0 0 0 "${size#*x}" 0 0 0 2>/dev/null || true
        xrandr --addmode screen "$size" || return 1
    done
}

resize_screen() {
    xrandr --output screen --mode "$1" --fb "$1" || return 1
    [ "$(xdpyinfo | awk '/dimensions:/ { print $2 }')" = "$1" ]
}

window_geometry() {
    xwininfo -id "$GAME_WINDOW" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%sx%s+%s+%s", w, h, x, y }'
}

# A screenshot (XWD) of a WxH screen measured: where the menu's drawing
# (all that is not black, the faint fringe of smoothing left out) lies, how
# many colours the picture has, and, for a whole scale S (0 for none), how
# many of the SxS blocks of game pixels are not one colour:
# "W H X Y COLOURS UNEVEN".
measure() {
    local shot=$1 size=$2 scale=$3 box colours uneven=0
    box=$(convert "xwd:$shot" -fuzz 10% -format '%@' info: | tr 'x+' '  ')
    colours=$(convert "xwd:$shot" -format '%k' info:)
    if [ "$scale" -gt 1 ]; then
        uneven=$(convert "xwd:$shot" -depth 8 rgb:- | /usr/bin/python3 -c '
import sys
width, height = map(int, sys.argv[1].split("x"))
scale = int(sys.argv[2])
data = sys.stdin.buffer.read()
row = width * 3
ox, oy = (width - 640 * scale) // 2, (height - 400 * scale) // 2
uneven = 0
for gy in range(400):
    y = oy + gy * scale
    for gx in range(640):
        i = y * row + (ox + gx * scale) * 3
        block = data[i:i + 3] * scale
        if any(data[i + dy * row:i + dy * row + scale * 3] != block for dy in range(scale)):
            uneven += 1
print(uneven)' "$size" "$scale")
    fi
    echo "$box $colours $uneven"
}

# The whole scale of the picture on a WxH screen, or 0.
whole_scale() {
    awk -v size="$1" 'BEGIN {
        split(size, s, "x")
        if (s[1] * 400 <= s[2] * 640) { n = s[1] / 640 } else { n = s[2] / 400 }
        print (n == int(n) ? n : 0)
    }'
}

reference=""
crisp_colours=""
for wm in none openbox; do
    xvfb_cleanup
    XVFB_SCREEN=1920x1080x24
    xvfb_start >/dev/null || fail "no X server"
    add_modes || fail "xrandr could not add the screen sizes"
    # The menu's box at 640x400, measured once, is what every size scales.
    if [ -z "$reference" ]; then
        resize_screen 640x400 || fail "xrandr could not make the screen 640x400"
        game_start "$root" "$exe"
        game_find_window >/dev/null || fail "no window at 640x400"
        xvfb_screenshot "$shots/resize_reference.xwd"
        read -r w h x y _ <<<"$(measure "$shots/resize_reference.xwd" 640x400 0)"
        reference="$w $h $x $y"
        rm -f "$shots/resize_reference.xwd"
        echo "the menu at 640x400 draws over $reference (W H X Y)"
        game_quit_from_menu >/dev/null || fail "at 640x400, Escape did not quit with 0"
        resize_screen 1920x1080 || fail "xrandr could not make the screen 1920x1080 again"
    fi
    [ "$wm" = none ] || xvfb_wm_start || fail "no window manager"
    game_start "$root" "$exe"
    game_find_window >/dev/null || fail "no window, window manager $wm"
    for size in start "${sizes[@]}"; do
        if [ "$size" = start ]; then
            size=1920x1080
        else
            resize_screen "$size" || fail "xrandr could not make the screen $size"
        fi
        scale=$(whole_scale "$size")
        shot=$shots/resize_${wm}_$size
        # The window manager and the game follow when they get to it; a busy
        # machine may take a while, so the picture has a few seconds.
        fits=0
        for _ in $(seq 16); do
            sleep 0.5
            kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at $size: $(cat "$GAME_LOG")"
            xvfb_screenshot "$shot.xwd"
            read -r w h x y colours uneven <<<"$(measure "$shot.xwd" "$size" "$scale")"
            box="$w $h $x $y"
            want=$(box_fits "$size" "$box" "$reference") || continue
            [ "$scale" = 0 ] || [ "$uneven" = 0 ] || continue
            [ "$scale" != 0 ] || [ -z "$crisp_colours" ] || [ "$colours" -gt $((crisp_colours * 2)) ] || continue
            fits=1
            break
        done
        convert "xwd:$shot.xwd" "$shot.png" && rm -f "$shot.xwd"
        blocks=""
        [ "$scale" -lt 2 ] || blocks=", $uneven of the ${scale}x$scale blocks uneven"
        echo "window manager $wm, screen $size: window $(window_geometry), menu over $box (expected about" \
            "$want), $colours colours$blocks ($shot.png)"
        [ "$fits" = 1 ] || {
            box_fits "$size" "$box" "$reference" >/dev/null ||
                fail "screen $size, window manager $wm: the menu is not whole, scaled and centred"
            [ "$scale" = 0 ] || fail "screen $size, window manager $wm: $uneven game pixels are not clean" \
                "${scale}x$scale blocks: not crisp"
            fail "screen $size, window manager $wm: $colours colours, not smoothed (crisp: $crisp_colours)"
        }
        [ "$scale" = 0 ] || [ "$scale" = 1 ] || crisp_colours=$colours
        [ "$(window_geometry)" = "$size+0+0" ] ||
            fail "screen $size, window manager $wm: the window is $(window_geometry), not the screen"
    done
    game_quit_from_menu >/dev/null || fail "window manager $wm: Escape did not quit with 0"
done
echo "PASS: the screen changed size 4 times, with no window manager and under openbox; the window followed," \
    "the menu stayed whole, scaled and centred, crisp at whole scales and smoothed at the others"
