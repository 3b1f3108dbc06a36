#!/usr/bin/env bash
# Plays the real game under a real X server (Xvfb, 640x400 at 16 bits), as a
# player would: finds the window by its caption, starts a game with Enter,
# closes the "GO FOR IT!" panel with Enter, holds Right and checks in the
# screenshots that the bat moved right; then Escape back to
# the menu and Escape again must quit with exit code 0.
# Then full screen on larger screens (800x600, 1920x1080, 3840x2160 and
# 1280x800), each with no window manager and under openbox: the menu must
# show whole, scaled to fit and centred, where the 640x400 screen showed it;
# at 1280x800, a whole scale, every game pixel must be a clean 2x2 block.
#   checks/xvfb_check.sh [screenshot folder]     (default: frames/)
#   checks/xvfb_check.sh --help                  this text
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# It starts from the repository root, where GFX/ is. Needs the Debian
# packages xvfb, xdotool, x11-apps, x11-utils, imagemagick and openbox.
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

xvfb_need_tools xdpyinfo xprop od openbox /usr/bin/python3 || exit 2
xvfb_find_game "$root" || exit 2
mkdir -p "$shots"

trap xvfb_cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

xvfb_start || fail "no X server"
echo "game: $exe (from $root)"
game_start "$root" "$exe"
game_find_window || fail "the game's window did not appear"
xvfb_screenshot "$shots/xvfb_menu.xwd"

game_key Return          # menu: start a game; the "GO FOR IT!" panel shows
game_key Return          # close the panel: play runs
sleep 0.3
game_bat_right 381 20 "$shots/xvfb_play_before.xwd" "$shots/xvfb_play_after.xwd"
# The bat (GFX/MAILA.png, 64x8) is drawn at y=380; its pale chrome in row
# 381 starts 10 px past its left edge.
before=$BAT_BEFORE after=$BAT_AFTER
[ "$before" -lt 0 ] || before=$((before - 10))
[ "$after" -lt 0 ] || after=$((after - 10))
for f in menu play_before play_after; do
    convert "xwd:$shots/xvfb_$f.xwd" "$shots/xvfb_$f.png" && rm -f "$shots/xvfb_$f.xwd"
done
echo "screenshots: $shots/xvfb_menu.png, xvfb_play_before.png, xvfb_play_after.png"
echo "bat at x=$before before holding Right, x=$after after"
[ "$before" -ge 0 ] || fail "no bat found in the play screenshot (is play running?)"
[ "$after" -ge 0 ] || fail "no bat found after holding Right"
[ "$after" -ge $((before + 20)) ] || fail "the bat did not move right ($before -> $after)"

game_key Escape          # back to the menu
game_quit_from_menu || fail "Escape in the menu did not quit cleanly"
echo "window found, the bat moved right, Escape twice quit with 0"

# Where the menu's drawing (all that is not black) in an image lies:
# "W H X Y". The fuzz leaves out the faint fringe that linear scaling puts
# around it. More arguments go to convert before it looks.
picture_box() {
    convert "$@" -fuzz 10% -format '%@' info: | tr 'x+' '  '
}

# Counts, over the 2x2 blocks of a 1280x800 image, those whose four pixels
# differ and those that are not black: "uneven drawn".
uneven_blocks() {
    convert "$1" -depth 8 rgb:- | /usr/bin/python3 -c '
import sys
data = sys.stdin.buffer.read()
width, height, row = 1280, 800, 1280 * 3
uneven = drawn = 0
for y in range(0, height, 2):
    for x in range(0, width, 2):
        i = y * row + x * 3
        pixel = data[i:i + 3]
        drawn += pixel != b"\0\0\0"
        uneven += data[i + 3:i + 6] != pixel or data[i + row:i + row + 3] != pixel or data[i + row + 3:i + row + 6] != pixel
print(uneven, drawn)'
}

reference=$(picture_box "$shots/xvfb_menu.png")
echo "the menu at 640x400 draws over $reference (W H X Y)"
for size in 800x600 1920x1080 3840x2160 1280x800; do
    for wm in none openbox; do
        xvfb_cleanup
        XVFB_SCREEN=${size}x24
        xvfb_start >/dev/null || fail "no X server at $size"
        [ "$wm" = none ] || xvfb_wm_start || fail "no window manager at $size"
        game_start "$root" "$exe"
        game_find_window >/dev/null || fail "no window at $size, window manager $wm"
        shot=$shots/xvfb_${size}_$wm
        # A manager resizes the window when it gets to it; a busy machine
        # may take a while, so the picture has a few seconds to settle.
        for _ in $(seq 10); do
            xvfb_screenshot "$shot.xwd"
            box=$(picture_box "xwd:$shot.xwd" -define png:compression-level=1 -write "$shot.png")
            rm -f "$shot.xwd"
            want=$(box_fits "$size" "$box" "$reference") && break
            sleep 0.5
        done
        echo "$size, window manager $wm: window $(xwininfo -id "$GAME_WINDOW" | awk '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%sx%s+%s+%s", w, h, x, y }'),\
 menu over $box, expected about $want ($shot.png)"
        box_fits "$size" "$box" "$reference" >/dev/null ||
            fail "at $size with window manager $wm the menu is not whole, scaled and centred"
        if [ "$size" = 1280x800 ]; then
            read -r uneven drawn <<<"$(uneven_blocks "$shot.png")"
            echo "  2x2 blocks: $uneven uneven, $drawn drawn"
            [ "$drawn" -gt 1000 ] || fail "at 1280x800 the menu is not there"
            [ "$uneven" = 0 ] || fail "at 1280x800 $uneven blocks of 2x2 are not one colour: not crisp"
        fi
        game_quit_from_menu >/dev/null || fail "at $size with window manager $wm, Escape did not quit with 0"
    done
done
echo "PASS: window found, the bat moved right, Escape twice quit with 0; full screen whole at every size"
