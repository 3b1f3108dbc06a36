#!/usr/bin/env bash
# The web build's size, start-up and cost per frame, for a person to read
# (no limits are checked):
#   tools/web_report.sh [LEVELS]
# Needs what checks/web_check.sh builds (build-web/ and build-web-native/)
# and its puppeteer-core. Prints
#   - every file of build-web/site/ (not its .gz and .br copies), raw,
#     gzipped (-9) and brotli'd, and the total a player downloads;
#   - the time from the navigation to the first frame drawn, in headless
#     Chromium, from two hosts on 127.0.0.1: one that serves the site's
#     compressed copies (tools/web_serve.mjs) and one that serves every file
#     as it is (python3 -m http.server); from each, three fresh profiles, a
#     cold visit and then a warm one (the service worker's cache), and one
#     cold visit over 400 kbit/s with 400 ms latency; and from the first,
#     the share of real time a game plays with the processor slowed 4 and
#     10 times;
#   - the autopilot's whole-frame cost over LEVELS levels (default 3), in
#     WebAssembly under node against the native build.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
cd "$lib_root"

levels=${1:-3}
case $levels in
    [1-9] | 10) ;;
    *) usage_from_header 2 ;;
esac
npm_dir=$web_cache/npm
for need in build-web/site/brickfall.wasm build-web/node/autopilot.js build-web-native/tools/autopilot \
    "$npm_dir/node_modules/puppeteer-core"; do
    [ -e "$need" ] || { echo "web_report: $need is missing; run checks/web_check.sh first" >&2; exit 1; }
done

server_pid=""
log=$(mktemp)
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap cleanup EXIT

echo "== download (bytes): raw, gzip -9, brotli"
total=0
total_gz=0
total_br=0
while IFS= read -r file; do
    raw=$(stat -c %s "$file")
    gz=$(gzip -9 -n -c "$file" | wc -c)
    br=$(brotli -q 11 -c "$file" | wc -c)
    total=$((total + raw))
    total_gz=$((total_gz + gz))
    total_br=$((total_br + br))
    printf '  %-28s %8d %8d %8d\n' "${file#build-web/site/}" "$raw" "$gz" "$br"
done < <(find build-web/site -type f ! -name '*.gz' ! -name '*.br' | sort)
printf '  %-28s %8d %8d %8d (%d KB gzipped, %d KB brotli)\n' "total" "$total" "$total_gz" "$total_br" \
    $((total_gz / 1024)) $((total_br / 1024))

first_frames() {
    NODE_PATH="$npm_dir/node_modules" node tools/web_first_frame.mjs "http://127.0.0.1:$port/" "$(command -v chromium)" 3 "$@"
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}
echo "== first frame (ms from navigation), a host that serves the compressed copies"
serve_site "$log" build-web/site tools/web_serve.mjs || { echo "web_report: the compressing host did not start" >&2; exit 1; }
first_frames --game-time
echo "== first frame (ms from navigation), a host that serves every file as it is"
serve_site "$log" || { echo "web_report: the web server did not start" >&2; exit 1; }
first_frames

echo "== cost per frame: autopilot, $levels levels, no flip"
frames=$(grep '^ *{ [0-9]' tests/replay_levels.inc | sed -n "${levels}p" | cut -d , -f 2 | tr -d ' ')
per_frame() {
    local start end
    start=$(date +%s%N)
    SDL_VIDEODRIVER=dummy "$@" --runs 1 --levels "$levels" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) ms, $(((end - start) / frames)) ns a frame over $frames frames"
}
echo "  native: $(per_frame build-web-native/tools/autopilot)"
echo "  wasm:   $(NODE_PATH=/usr/share/nodejs per_frame node --no-experimental-fetch build-web/node/autopilot.js)"
