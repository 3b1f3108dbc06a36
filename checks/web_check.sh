#!/usr/bin/env bash
# The browser version against the desktop one:
#   checks/web_check.sh [--levels N] [OUT_DIR]
#   checks/web_check.sh --help
# builds the site (./build.sh web) and the native frame grabber and
# autopilot (in its own folder, below), then
#   - in node: shoot_frames in WebAssembly writes PNGs byte-identical to the
#     native ones, and the autopilot's replay matches the first N levels of
#     tests/replay_levels.inc (default 2; 10 is the whole game, some minutes);
#   - in Debian's Chromium, headless, driven by puppeteer-core (from npm,
#     installed into the web build's cache, not into the tree) over the site
#     served by python3 -m http.server on 127.0.0.1 under a sub-path:
#     checks/lib/web_page_check.mjs, named checks that each report their
#     own failure (no console error, the first frame, the canvas against
#     the native frames, keys, Escape twice and the restart, a hidden page,
#     touch, the pause, even pixels at nine sizes, the help, every failure
#     and its retry, installable, offline, the first frame over a slow
#     network, the size; then, on hosts of the check's own: new builds and
#     their note, broken deploys, a deploy during a first visit, a host
#     answering 500, holding the script or packing twice, Try again and
#     offline with the server stopped, site data cleared; the browser's
#     keys, the wake lock, touch targets, a page opened as a file; and
#     screenshots page-*.png); then checks/lib/web_pad_check.mjs, a
#     scripted gamepad.
# OUT_DIR (default check/ in the web build folder) keeps the frames and the screenshots.
# BRICKFALL_WEB_BUILD (default build-web) and BRICKFALL_WEB_NATIVE_BUILD
# (default build-web-native) name the two build folders, so that two work
# trees, or two checks, need not share them; the site is built by
# ./build.sh web in the default one and by the same steps in any other.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
cd "$lib_root"

levels=2
web_build=${BRICKFALL_WEB_BUILD:-build-web}
native_build=${BRICKFALL_WEB_NATIVE_BUILD:-build-web-native}
out=$web_build/check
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

server_pid=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# What the native tools and the checks need beyond ./build.sh web's own.
# npm comes with some builds of node and conflicts with them as a package.
npm_package=()
command -v npm >/dev/null 2>&1 || npm_package=(npm)
if ! install_missing build-essential cmake pkg-config libsdl1.2-compat-dev libsdl-image1.2-dev libpng-dev \
    libx11-dev "${npm_package[@]}"; then
    echo "web_check: could not install what the checks need" >&2
    exit 1
fi

mkdir -p "$(dirname "$out")"
echo "web_check: building the site"
build_site() {
    if [ "$web_build" = build-web ]; then
        ./build.sh web
        return
    fi
    # build.sh web's steps, in another folder: its installs first.
    install_missing emscripten nodejs dpkg-dev chromium gzip brotli || return 1
    local deps
    export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
    deps=$(libs/sdl12web/build_deps.sh) &&
        emcmake cmake -S . -B "$web_build" -DCMAKE_BUILD_TYPE=Release -DBRICKFALL_WEB_DEPS="$deps" &&
        cmake --build "$web_build" -j 2
}
build_site >"$out.build.log" 2>&1 || { tail -n 40 "$out.build.log" >&2; exit 1; }
echo "web_check: building the native tools"
{
    cmake -S . -B "$native_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRICKFALL_TESTS=OFF &&
        cmake --build "$native_build" -j 2 --target shoot_frames autopilot
} >"$out.native.log" 2>&1 || { tail -n 40 "$out.native.log" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/native" "$out/wasm"
export SDL_VIDEODRIVER=dummy NODE_PATH=/usr/share/nodejs
node_run() { node --no-experimental-fetch "$@"; }

status=0
"$native_build"/tools/shoot_frames "$out/native" >/dev/null
node_run "$web_build"/node/shoot_frames.js "$out/wasm" >/dev/null
count=0
for frame in "$out"/native/*.png; do
    count=$((count + 1))
    if ! cmp -s "$frame" "$out/wasm/$(basename "$frame")"; then
        echo "FAIL the wasm frame $(basename "$frame") differs from the native one"
        status=1
    fi
done
if [ "$count" -lt 10 ]; then
    echo "FAIL the native frame grabber wrote $count frames"
    status=1
fi
[ "$status" = 0 ] && echo "ok   shoot_frames in wasm: $count frames byte-identical to native"

start=$SECONDS
node_run "$web_build"/node/autopilot.js --runs 1 --levels "$levels" --table 2>/dev/null |
    grep '^ *{ [0-9]' >"$out/replay.txt" || true
grep '^ *{ [0-9]' tests/replay_levels.inc | sed -n "1,${levels}p" >"$out/replay_expected.txt"
if [ -s "$out/replay.txt" ] && diff -u "$out/replay_expected.txt" "$out/replay.txt"; then
    echo "ok   wasm replay of $levels levels matches tests/replay_levels.inc ($((SECONDS - start)) s in node)"
else
    echo "FAIL wasm replay of $levels levels differs from tests/replay_levels.inc"
    status=1
fi

# puppeteer-core in the cache the web libraries use, not in the tree.
npm_dir=$web_cache/npm
if [ ! -e "$npm_dir/node_modules/puppeteer-core/package.json" ]; then
    mkdir -p "$npm_dir"
    (cd "$npm_dir" && npm install --no-audit --no-fund --loglevel=error puppeteer-core@24) >"$out/npm.log" 2>&1 ||
        { tail -n 20 "$out/npm.log" >&2; exit 1; }
fi

# The site under a sub-path of the server, as a player's host may have it;
# the page's checks make more copies beside it (an old and a new build,
# damaged files).
mkdir -p "$out/www"
cp -r "$web_build"/site "$out/www/play"
if ! serve_site "$out/server.log" "$out/www"; then
    echo "web_check: the web server did not start" >&2
    cat "$out/server.log" >&2
    exit 1
fi
NODE_PATH="$npm_dir/node_modules" node checks/lib/web_page_check.mjs "http://127.0.0.1:$port/" "$(command -v chromium)" \
    "$out/native" "$out" "$out/www" || status=1
NODE_PATH="$npm_dir/node_modules" node checks/lib/web_pad_check.mjs "http://127.0.0.1:$port/play/" "$(command -v chromium)" "$out/native" "$out" || status=1
echo "web_check: screenshots in $out/page-*.png"
exit "$status"
