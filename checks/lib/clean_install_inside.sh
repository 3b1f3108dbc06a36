#!/usr/bin/env bash
# The part of checks/clean_install_check.sh that runs inside the fresh Debian
# system, one step per call, as root. Its files lie in /var/tmp/brickfall:
# the package, xvfb_lib.sh and this script; what it finds goes to out/ there.
#   clean_install_inside.sh install          apt-get install the package
#   clean_install_inside.sh test-tools       Xvfb, openbox, xdotool, xwd
#   clean_install_inside.sh play             1280x800 screen with a window
#                                            manager: screenshots, libraries,
#                                            Enter, Right, Escape twice
#   clean_install_inside.sh no-display       no DISPLAY: one line, exit 1
#   clean_install_inside.sh other-game PKG   PKG and the game side by side
#   clean_install_inside.sh purge            purge it, nothing left
set -euo pipefail
here=/var/tmp/brickfall
out=$here/out
mkdir -p "$out"
export PATH="$PATH:/usr/local/games:/usr/games"   # as in a player's session
export DEBIAN_FRONTEND=noninteractive
# A login session has its runtime folder; without one the Wayland client
# library complains on standard error before SDL moves on to X11.
export XDG_RUNTIME_DIR=/run/user/0
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
fail() {
    echo "FAIL: $*"
    exit 1
}
apt_get() {
    apt-get -q -o Acquire::Retries=3 "$@"
}
installed() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

# The package that owns the SDL 1.2 library a running program has mapped
# must be sdl12-compat (numbered 1.2.60 and later), with SDL 2 mapped too.
check_sdl_maps() {
    local pid=$1 name=$2 sdl12 owner version
    cp "/proc/$pid/maps" "$out/$name.maps"
    sdl12=$(awk '$6 ~ /libSDL-1\.2\.so/ { print $6; exit }' "$out/$name.maps")
    [ -n "$sdl12" ] || fail "$name has no SDL 1.2 library mapped"
    grep -q 'libSDL2-2\.0\.so\.0' "$out/$name.maps" || fail "$name has no libSDL2 mapped"
    owner=$(dpkg -S "$sdl12" | cut -d: -f1)
    version=$(dpkg-query -W -f='${Version}' "$owner")
    dpkg --compare-versions "$version" ge 1.2.60 ||
        fail "$name runs the classic SDL 1.2 ($sdl12 from $owner $version)"
    echo "$name: $sdl12 ($owner $version) on $(awk '$6 ~ /libSDL2-2\.0\.so/ { print $6; exit }' "$out/$name.maps")"
    if grep -q 'libSDL3' "$out/$name.maps"; then
        echo "$name: SDL 3 underneath as well: $(awk '$6 ~ /libSDL3/ { print $6; exit }' "$out/$name.maps")"
    fi
}

start_session() {
    export XVFB_SCREEN=1280x800x24
    # shellcheck source=../../scripts/xvfb_lib.sh
    . "$here/xvfb_lib.sh"
    trap xvfb_cleanup EXIT
    # This system's /tmp is its own, but not the abstract sockets.
    xvfb_start --abstract --wm || fail "no X server with a window manager"
}

# Starts the installed game from / the way a player's session does: no
# video driver named.
start_game() {
    (cd / && exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY brickfall) </dev/null >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
}

case ${1:-} in
install)
    installed >"$out/before.txt"
    apt_get update >/dev/null
    deb=$(ls "$here"/brickfall_*.deb)
    # What the package needs at the least, without the recommended extras
    # apt adds by default.
    least=$(apt_get install -s --no-install-recommends "$deb" | grep -c '^Inst ' || true)
    apt_get install -y "$deb" >"$out/apt-install.log" 2>&1 ||
        { tail -20 "$out/apt-install.log"; fail "apt-get install"; }
    installed >"$out/after.txt"
    comm -13 "$out/before.txt" "$out/after.txt" >"$out/pulled-in.txt"
    # Installed-Size is in KiB.
    # shellcheck disable=SC2016 # dpkg-query's own format, not the shell's
    size=$(xargs dpkg-query -W -f='${Installed-Size}\n' <"$out/pulled-in.txt" | awk '{ s += $1 } END { print s }')
    echo "$(grep -c "" "$out/pulled-in.txt") packages installed, $((size / 1024)) MiB ($size KiB):"
    fmt -w 78 "$out/pulled-in.txt" | sed 's/^/  /'
    echo "($least packages with --no-install-recommends)"
    dpkg -s brickfall | grep -E '^(Version|Depends):'
    dpkg -L brickfall >"$out/files.txt"
    ;;
test-tools)
    apt_get install -y --no-install-recommends xvfb openbox xdotool x11-apps x11-utils \
        >"$out/apt-tools.log" 2>&1 || { tail -20 "$out/apt-tools.log"; fail "test tools"; }
    ;;
play)
    start_session
    start_game
    game_find_window || fail "the game's window did not appear"
    check_sdl_maps "$GAME_PID" brickfall
    xwininfo -id "$GAME_WINDOW" | grep -E 'Absolute|Width|Height' | tr -s ' ' | paste -sd ' '
    xvfb_screenshot "$out/menu.xwd"
    game_key Return                 # menu: start a game; a panel shows
    sleep 1                         # two Enters in one frame would start and stay
    game_key Return                 # close the panel: play runs
    sleep 0.3
    # Read outside, since this system has no ImageMagick for
    # game_bat_right's retries: one short hold, too short for the ball to
    # fall past a bat run off to the wall.
    game_stopped_screenshot "$out/play_before.xwd"
    xdotool keydown Right
    sleep 0.4
    game_stopped_screenshot "$out/play_after.xwd"
    xdotool keyup Right
    game_key Escape                 # back to the menu
    game_quit_from_menu || fail "Escape twice did not end the game with 0"
    [ ! -s "$GAME_LOG" ] || { echo "the game said:"; cat "$GAME_LOG"; }
    ;;
no-display)
    rc=0
    start=$(date +%s%N)
    (cd / && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 brickfall) \
        </dev/null >"$out/no-display.txt" 2>&1 || rc=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    echo "exit code $rc after $ms ms; it said:"
    sed 's/^/  /' "$out/no-display.txt"
    [ "$rc" = 1 ] || fail "expected exit code 1"
    [ "$(grep -c "" "$out/no-display.txt")" = 1 ] || fail "expected one line"
    grep -q '^Unable to set 640x400 video: ' "$out/no-display.txt" || fail "expected Unable to set 640x400 video"
    [ "$ms" -lt 5000 ] || fail "took over 5 s"
    ;;
other-game)
    # Another SDL 1.2 game from the archive must still install and start
    # beside this one; both must run on sdl12-compat.
    other=$2
    apt_get install -y "$other" >"$out/apt-$other.log" 2>&1 ||
        { tail -20 "$out/apt-$other.log"; fail "apt-get install $other"; }
    echo "$other installed; SDL 1.2 from: $(dpkg -S "$(readlink -f /usr/lib/*/libSDL-1.2.so.0)")"
    start_session
    exe=$(dpkg -L "$other" | grep -E '^/usr/(games|bin)/' | head -n 1)
    (cd / && exec env -u SDL_VIDEODRIVER "$exe") </dev/null >"$out/$other.log" 2>&1 &
    other_pid=$!
    sleep 3
    kill -0 "$other_pid" 2>/dev/null || { cat "$out/$other.log"; fail "$other did not keep running"; }
    check_sdl_maps "$other_pid" "$other"
    start_game
    game_find_window || fail "the game's window did not appear beside $other"
    check_sdl_maps "$GAME_PID" brickfall
    xvfb_screenshot "$out/both-$other.xwd"
    game_quit_from_menu || fail "Escape did not end the game with 0"
    kill "$other_pid"
    wait "$other_pid" 2>/dev/null || true
    echo "$other and brickfall both started"
    ;;
purge)
    apt_get purge -y brickfall >"$out/apt-purge.log" 2>&1 ||
        { tail -20 "$out/apt-purge.log"; fail "apt-get purge"; }
    left=()
    while IFS= read -r path; do
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            case $path in *brickfall*) [ ! -e "$path" ] || left+=("$path") ;; esac
        elif [ -e "$path" ] || [ -L "$path" ]; then
            left+=("$path")
        fi
    done <"$out/files.txt"
    [ ${#left[@]} -eq 0 ] || { printf '  %s\n' "${left[@]}"; fail "the purge left these behind"; }
    ! dpkg-query -W brickfall >/dev/null 2>&1 || fail "dpkg still knows brickfall"
    ! command -v brickfall >/dev/null || fail "brickfall is still on the PATH"
    found=$(find / -xdev -iname '*brickfall*' ! -path "$here*" 2>/dev/null || true)
    [ -z "$found" ] || { echo "$found"; fail "files named after the game remain"; }
    echo "purged; nothing named brickfall left outside $here"
    ;;
*)
    sed -n '2,12s/^# \{0,1\}//p' "$0"
    exit 2
    ;;
esac
