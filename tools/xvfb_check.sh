#!/usr/bin/env bash
# Starts the game under a real X server (Xvfb, 640x400 at 16 bits), saves a
# screenshot of its window, presses Escape and checks that it exits with 0.
#   tools/xvfb_check.sh [screenshot.png]
# Needs the Debian packages xvfb, xdotool, x11-apps and imagemagick, and a
# built game (./build.sh build). Run it from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
shot=${1:-frames/xvfb_menu.png}
mkdir -p "$(dirname "$shot")"

for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb xdotool x11-apps imagemagick)"; exit 2; }
done
[ -x build/brickfall ] || { echo "build the game first: ./build.sh build"; exit 2; }

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 640x400x16 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

./build/brickfall &
game=$!
window=""
for _ in $(seq 50); do
    window=$(xdotool search --name Brickfall 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; kill $game; exit 1; }
echo "window $window: $(xdotool getwindowname "$window")"
sleep 1

xwd -root -silent | convert xwd:- "$shot"
echo "screenshot: $shot"

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
if kill -0 $game 2>/dev/null; then
    echo "the game did not quit on Escape"
    kill $game
    exit 1
fi
wait $game && code=0 || code=$?
echo "exit code $code"
exit $code
