#!/usr/bin/env bash
# Plays the real game under a real X server (Xvfb, 640x400 at 16 bits), as a
# player would: finds the window by its caption, starts a game with Enter,
# closes the "GO FOR IT!" panel with Enter, holds Right and checks in the
# screenshots that the bat moved right; then Escape back to
# the menu and Escape again must quit with exit code 0.
#   checks/xvfb_check.sh [screenshot folder]     (default: frames/)
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# It starts from the repository root, where GFX/ is. Needs the Debian
# packages xvfb, xdotool, x11-apps, x11-utils and imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=checks/xvfb_lib.sh
. "$root/checks/xvfb_lib.sh"

exe=${BRICKFALL_EXE:-$root/build/brickfall}
case $exe in /*) ;; *) exe=$PWD/$exe ;; esac
shots=${1:-$root/frames}

xvfb_need_tools xdpyinfo od || exit 2
[ -x "$exe" ] || { echo "no game at $exe: build it first (./build.sh build)"; exit 2; }
mkdir -p "$shots"

trap xvfb_cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The bat (GFX/MAILA.png, 64x8) is drawn at y=380; its pale chrome in row
# 381 starts 10 px past its left edge. Prints the bat's left edge, or -1.
bat_x() {
    local start _
    read -r start _ <<<"$(xwd_pale_run "$1" 381)"
    if [ "$start" -ge 0 ]; then echo $((start - 10)); else echo -1; fi
}

xvfb_start || fail "no X server"
echo "game: $exe (from $root)"
game_start "$root" "$exe"
game_find_window || fail "the game's window did not appear"
xvfb_screenshot "$shots/xvfb_menu.xwd"

game_key Return          # menu: start a game; the "GO FOR IT!" panel shows
game_key Return          # close the panel: play runs
sleep 0.3
# Held Right takes the bat to the wall, where it misses the ball when that
# comes down; on a busy machine that can happen before a screenshot after a
# fixed hold, and then the next "GO FOR IT!" panel hides the bat. So the
# screenshots are taken while Right is held, until one shows the bat moved;
# after a lost ball Enter closes the panel and the bat goes again from the
# middle. Every loop is bounded.
before=-1
after=-1
for _ in 1 2 3 4 5; do
    xvfb_screenshot "$shots/xvfb_play_before.xwd"
    before=$(bat_x "$shots/xvfb_play_before.xwd")
    if [ "$before" -lt 0 ]; then
        game_key Return
        continue
    fi
    xdotool keydown Right
    for _ in $(seq 20); do
        xvfb_screenshot "$shots/xvfb_play_after.xwd"
        after=$(bat_x "$shots/xvfb_play_after.xwd")
        if [ "$after" -lt 0 ] || [ "$after" -ge $((before + 20)) ]; then
            break
        fi
    done
    xdotool keyup Right
    [ "$after" -lt 0 ] || break
    game_key Return
done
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
echo "PASS: window found, the bat moved right, Escape twice quit with 0"
