#!/usr/bin/env bash
# The Windows version against the Linux one, under wine:
#   checks/windows_check.sh [--levels N] [OUT_DIR]
#   checks/windows_check.sh --help
# builds the zip (./build.sh windows) and the native frame grabber and
# autopilot (in build-windows-native/), then
#   - the Windows target's own tests (tests/windows/: controllers and
#     unknown joysticks plugged in during play, pulled out and plugged in
#     again, through SDL2.dll);
#   - shoot_frames.exe writes PNGs byte-identical to the native ones, and
#     autopilot.exe's replay matches the first N levels of
#     tests/replay_levels.inc (default 2; 10 is the whole game);
#   - the zip unpacked into an empty folder, brickfall.exe started from
#     another folder under Xvfb at 1280x800: the menu is crisp and its
#     title the native menu frame's doubled, pixel for pixel; Enter starts a game, Right moves the
#     bat, P pauses (the picture stands still), Escape twice ends it with
#     exit code 0;
#   - the session ending while a game is paused (checks/lib/end_session.c
#     asks and tells the window, as log-off does): it says yes, and ends
#     itself with 0;
#   - a damaged image: the game ends with a non-zero code after its message,
#     printed and shown in a message box.
# OUT_DIR (default build-windows/check) keeps the frames and screenshots.
# Needs what ./build.sh windows installs, and Xvfb, xdotool, ImageMagick.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=../scripts/xvfb_lib.sh
. "$lib_root/scripts/xvfb_lib.sh"
cd "$lib_root"

levels=2
out=build-windows/check
while [ $# -gt 0 ]; do
    case $1 in
        --levels) [ $# -ge 2 ] || usage_from_header 2; levels=$2; shift 2 ;;
        -h | --help) usage_from_header 0 ;;
        -*) usage_from_header 2 ;;
        *) out=$1; shift ;;
    esac
done
case $levels in
    [1-9] | 10) ;;
    *) usage_from_header 2 ;;
esac

if ! install_missing build-essential cmake pkg-config libsdl1.2-compat-dev libsdl-image1.2-dev libpng-dev \
    libx11-dev mingw-w64 wine wine64 dpkg-dev python3-pil googletest xvfb xdotool x11-apps x11-utils imagemagick unzip; then
    echo "windows_check: could not install what the checks need" >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
echo "windows_check: building the zip"
./build.sh windows >"$out.build.log" 2>&1 || { tail -n 40 "$out.build.log" >&2; exit 1; }
echo "windows_check: building the Windows target's tests"
{
    cmake -S . -B build-windows -DBRICKFALL_WINDOWS_TESTS=ON &&
        cmake --build build-windows -j 2 --target brickfall_windows_tests
} >"$out.tests.log" 2>&1 || { tail -n 40 "$out.tests.log" >&2; exit 1; }
echo "windows_check: building the native tools"
{
    cmake -S . -B build-windows-native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRICKFALL_TESTS=OFF &&
        cmake --build build-windows-native -j 2 --target shoot_frames autopilot
} >"$out.native.log" 2>&1 || { tail -n 40 "$out.native.log" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/native" "$out/windows" "$out/game" "$out/elsewhere"
deps=$(libs/windows/build_deps.sh --print-prefix)
# A wine of the check's own, made once and kept beside the build; quiet,
# and with no display of its own until the game's.
export WINEPREFIX=$lib_root/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH
WINEPATH="Z:${deps//\//\\}\\bin"
wine_run() { SDL_VIDEODRIVER=dummy wine "$@"; }

status=0
fail() {
    echo "FAIL $*"
    status=1
}

start=$SECONDS
if wine_run build-windows/tests/windows/brickfall_windows_tests.exe >"$out/windows_tests.log" 2>&1; then
    echo "ok   the Windows target's tests: $(tr -d '\r' <"$out/windows_tests.log" | grep -c '^\[       OK \]') passed ($((SECONDS - start)) s)"
else
    tr -d '\r' <"$out/windows_tests.log" | tail -n 30
    fail "the Windows target's tests"
fi

start=$SECONDS
SDL_VIDEODRIVER=dummy build-windows-native/tools/shoot_frames "$out/native" >/dev/null
wine_run build-windows/tools/shoot_frames.exe "$out/windows" >/dev/null 2>&1 || true
count=0
for frame in "$out"/native/*.png; do
    count=$((count + 1))
    cmp -s "$frame" "$out/windows/$(basename "$frame")" || fail "the Windows frame $(basename "$frame") differs from the native one"
done
[ "$count" -ge 10 ] || fail "the native frame grabber wrote $count frames"
[ "$status" = 0 ] && echo "ok   shoot_frames.exe: $count frames byte-identical to native ($((SECONDS - start)) s)"

start=$SECONDS
wine_run build-windows/tools/autopilot.exe --runs 1 --levels "$levels" --table 2>/dev/null | tr -d '\r' |
    grep '^ *{ [0-9]' >"$out/replay.txt" || true
grep '^ *{ [0-9]' tests/replay_levels.inc | sed -n "1,${levels}p" >"$out/replay_expected.txt"
if [ -s "$out/replay.txt" ] && diff -u "$out/replay_expected.txt" "$out/replay.txt"; then
    echo "ok   autopilot.exe replay of $levels levels matches tests/replay_levels.inc ($((SECONDS - start)) s)"
else
    fail "autopilot.exe replay of $levels levels differs from tests/replay_levels.inc"
fi

# The zip as a player has it: unpacked into an empty folder, started from
# another one.
zip=$(ls build-windows/brickfall-*-windows-x86_64.zip)
unzip -q "$zip" -d "$out/game"
folder=$(find "$out/game" -mindepth 1 -maxdepth 1 -type d | head -n 1)
for file in brickfall.exe SDL2.dll README.txt LICENSE.txt GFX/parafont.png licenses/SDL2.txt; do
    [ -e "$folder/$file" ] || fail "the zip has no $file"
done
echo "ok   the zip $(basename "$zip") ($(du -k "$zip" | cut -f 1) KiB): $(cd "$out/game" && find . -type f | wc -l) files"

# The tools ran wine without a display, and its server, which lingers,
# keeps the desktop they made, where no window can open: a new one.
wineserver -k 2>/dev/null || true
# shellcheck disable=SC2317 # run by the trap
stop_wine() {
    xvfb_cleanup
    wineserver -k 2>/dev/null || true
}
trap stop_wine EXIT
XVFB_SCREEN=1280x800x24
xvfb_start >/dev/null || { echo "FAIL: no X server"; exit 1; }
# The first run of a new wine sets it up, which may take a while. The
# game must pick its own driver: xvfb_lib.sh names X11, which Windows has
# not.
wine wineboot --init >/dev/null 2>&1 || true

game_start_apart "$out/elsewhere" env -u SDL_VIDEODRIVER wine "$folder/brickfall.exe"
if ! game_find_window >/dev/null; then
    fail "brickfall.exe showed no window"
    cat "$GAME_LOG" "$GAME_ERR"
    exit 1
fi
# The menu, doubled: each 2x2 block one colour (crisp), and the title,
# which stands still, the native frame's pixel for pixel (the words below
# it wave).
menu_same() {
    local shot=$1
    convert "xwd:$shot" -define png:compression-level=1 -write "${shot%.xwd}.png" -sample 50% -depth 8 \
        rgb:"$out/menu.rgb"
    convert "xwd:$shot" -roll -1-1 -sample 50% -depth 8 rgb:- | cmp -s - "$out/menu.rgb" || return 1
    cmp -s <(convert -size 640x400 -depth 8 rgb:"$out/menu.rgb" -crop 640x180+0+0 rgb:-) \
        <(convert "$out/native/menu_first.png" -crop 640x180+0+0 -depth 8 rgb:-)
}
same=0
for _ in $(seq 20); do
    game_stopped_screenshot "$out/win_menu.xwd"
    if menu_same "$out/win_menu.xwd"; then
        same=1
        break
    fi
    sleep 0.5
done
if [ "$same" = 1 ]; then
    echo "ok   the menu at 1280x800 is the native menu frame doubled ($out/win_menu.png)"
else
    fail "the menu at 1280x800 is not the native menu frame doubled ($out/win_menu.png)"
fi
game_key Return
sleep 1
# The bat's pale row at 1280x800, as the clean install check has it.
game_bat_right 763 20 "$out/win_before.xwd" "$out/win_after.xwd"
if [ "$BAT_BEFORE" -ge 0 ] && [ "$BAT_AFTER" -ge $((BAT_BEFORE + 20)) ]; then
    echo "ok   Enter started a game and Right moved the bat ($BAT_BEFORE -> $BAT_AFTER)"
else
    fail "Right did not move the bat ($BAT_BEFORE -> $BAT_AFTER)"
fi
convert "xwd:$out/win_after.xwd" "$out/win_play.png"
game_key p
sleep 1
xvfb_screenshot "$out/win_paused1.xwd"
sleep 1
xvfb_screenshot "$out/win_paused2.xwd"
convert "xwd:$out/win_paused2.xwd" "$out/win_paused.png"
if cmp -s <(convert "xwd:$out/win_paused1.xwd" rgb:-) <(convert "xwd:$out/win_paused2.xwd" rgb:-); then
    echo "ok   P paused: the picture stood still ($out/win_paused.png)"
else
    fail "after P the picture still changes"
fi
game_key p Escape
game_quit_from_menu >/dev/null || fail "Escape twice did not end brickfall.exe with 0: ${GAME_EXIT:-no exit}"
[ "$GAME_EXIT" = 0 ] && echo "ok   P went on, Escape twice ended it with 0"

# The session ends while a game is paused. The helper only sends what
# log-off sends; ending the process is the game's own doing.
x86_64-w64-mingw32-gcc -O2 -o "$out/end_session.exe" checks/lib/end_session.c
game_start_apart "$out/elsewhere" env -u SDL_VIDEODRIVER wine "$folder/brickfall.exe"
if game_find_window >/dev/null; then
    game_key Return
    sleep 1
    game_key p
    sleep 1
    answer=$(wine "$out/end_session.exe" "Brickfall" 2>&1 | tr -d '\r' || true)
    if game_wait_exit 20 >/dev/null && [ "$GAME_EXIT" = 0 ] && grep -q 'WM_QUERYENDSESSION answered 1' <<<"$answer"; then
        echo "ok   the session ended in a paused game: it agreed and ended itself with 0"
    else
        fail "the session ended in a paused game: exit ${GAME_EXIT:-none (still running)}, $answer"
        game_stop
    fi
else
    fail "brickfall.exe showed no window for the session's end"
fi

# A damaged image: the reason printed and in a message box, which Enter
# closes; then a non-zero exit.
head -c 100 "$folder/GFX/parafont.png" >"$out/damaged.png"
cp "$out/damaged.png" "$folder/GFX/parafont.png"
game_start_apart "$out/elsewhere" env -u SDL_VIDEODRIVER wine "$folder/brickfall.exe"
# Wine may name more than one X window "Brickfall" (the box and windows of
# its own, some gone by the time a key is sent): the box is the visible one
# of a box's size, and Return goes to each visible one until the game ends.
box_windows() { xdotool search --onlyvisible --name '^Brickfall$' 2>/dev/null || true; }
box=""
for _ in $(seq 300); do
    for id in $(box_windows); do
        if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: [1-9][0-9]\{0,2\}x'; then
            box=$id
        fi
    done
    [ -z "$box" ] || break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
done
sleep 1
xvfb_screenshot "$out/win_failure.xwd"
convert "xwd:$out/win_failure.xwd" "$out/win_failure.png"
[ -n "$box" ] || fail "no message box for the damaged image"
for _ in $(seq 10); do
    if [ -z "$box" ] || ! kill -0 "$GAME_PID" 2>/dev/null; then
        break
    fi
    for id in $(box_windows); do
        xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        xdotool key --window "$id" Return >/dev/null 2>&1 || true
    done
    sleep 1
done
game_wait_exit 20 >/dev/null || true
said=$(tr -d '\r' <"$GAME_LOG")
if [ "${GAME_EXIT:-0}" != 0 ] && grep -q '^Unable to load GFX/parafont.png' <<<"$said"; then
    echo "ok   a damaged image: exit $GAME_EXIT after \"$(head -n 1 <<<"$said")\" ($out/win_failure.png)"
else
    fail "a damaged image: exit ${GAME_EXIT:-none}, said: $said"
fi
echo "windows_check: screenshots in $out/win_*.png"
[ "$status" = 0 ] && echo "PASS: frames, replay, the zip's game under wine"
exit "$status"
