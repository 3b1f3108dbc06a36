# shellcheck shell=bash
# Shell functions for starting the game under a private X server (Xvfb),
# finding its window, pressing keys, taking screenshots and checking how it
# ends. Sourced (bash) by the checks that start the game in a real X server
# (inside a fresh Debian system too: it needs nothing else from the tree),
# by the autopkgtest tests in debian/tests/ and by tools/flip_rate.sh.
#
# Every wait is bounded, and xvfb_cleanup (run it from an EXIT trap) stops
# whatever these functions started, so a stuck game never hangs a script.
#
#   xvfb_start [--tcp|--abstract] [--wm]
#                              start Xvfb at $XVFB_SCREEN (default
#                              640x400x16) and wait until it answers; sets
#                              DISPLAY. The server picks a free display
#                              number itself; --tcp: it listens on TCP, at
#                              the first free display from 100, and DISPLAY
#                              names it by address; --abstract: a number no
#                              server uses in the abstract socket space, for
#                              a chroot or testbed that shares it with its
#                              host but not /tmp; --wm: then xvfb_wm_start
#   xvfb_wm_start              start openbox on it and wait until it manages
#   xvfb_find_game ROOT        the game to start, in exe: $BRICKFALL_EXE
#                              when set (CTest sets it), else ROOT's
#                              build/brickfall, made absolute; says why and
#                              returns 2 when there is none
#   game_start DIR CMD...      start CMD in DIR (game output to GAME_LOG)
#   game_start_apart DIR CMD...  the same, standard output to GAME_LOG and
#                              standard error to GAME_ERR
#   game_find_window           wait for the window whose name has "Brickfall";
#                              why it failed goes to standard error
#   game_key KEY...            press and release keys (xdotool names)
#   game_hold KEY SECONDS      hold a key down for a while
#   xvfb_screenshot FILE       save the whole screen as XWD
#   game_stopped_screenshot FILE
#                              xvfb_screenshot with the game stopped
#   game_wait_exit SECONDS     wait for the game to end; sets GAME_EXIT
#   game_quit_from_menu        Escape in the menu, then expect exit code 0
#   xvfb_cleanup               stop the game, the window manager and the X
#                              server
#   xwd_pale_run FILE ROW      where the longest run of pale pixels in ROW of
#                              the XWD FILE starts and how long it is
#   game_bat_right ROW MIN BEFORE AFTER
#                              in play, screenshots BEFORE and AFTER (XWD)
#                              around holding Right, until the bat's pale ROW
#                              moved MIN pixels; sets BAT_BEFORE, BAT_LEN and
#                              BAT_AFTER (-1: no bat); needs ImageMagick
#   box_fits WxH BOX REFERENCE whether the menu's box on a WxH screen is the
#                              640x400 screen's REFERENCE box scaled and
#                              centred; prints the box it expected

XVFB_SCREEN=${XVFB_SCREEN:-640x400x16}
XVFB_PID=""
XVFB_WM_PID=""
GAME_PID=""
GAME_WINDOW=""
GAME_EXIT=""
XVFB_WORK=""
XVFB_WHY=""
GAME_LOG=""
GAME_ERR=""

xvfb_need_tools() {
    local tool missing=()
    for tool in Xvfb xdotool xwd xdpyinfo convert "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing ${missing[*]} (apt-get install xvfb xdotool x11-apps imagemagick)"
        return 2
    fi
}

# Starts Xvfb (on NUMBER, or one it picks when NUMBER is empty) and waits
# until it answers; sets XVFB_PID and DISPLAY. On failure returns 1 with
# why in XVFB_WHY, the server's log in $XVFB_WORK/xvfb.log.
#   xvfb_launch MODE NUMBER LISTEN...
xvfb_launch() {
    local mode=$1 number=$2 _
    shift 2
    rm -f "$XVFB_WORK/display"
    # -noreset: by default the server resets itself when its last client
    # leaves, as the xdpyinfo below does, and a game that connects during
    # that reset is told "x11 not available".
    # -displayfd lets the server pick a free display number and report it,
    # so parallel runs never fight over one.
    if [ -n "$number" ]; then
        echo "$number" >"$XVFB_WORK/display"
        Xvfb ":$number" -screen 0 "$XVFB_SCREEN" "$@" -noreset >"$XVFB_WORK/xvfb.log" 2>&1 &
    else
        Xvfb -displayfd 3 -screen 0 "$XVFB_SCREEN" "$@" -noreset \
            3>"$XVFB_WORK/display" >"$XVFB_WORK/xvfb.log" 2>&1 &
    fi
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$XVFB_WORK/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$XVFB_WORK/display" ]; then
        XVFB_WHY="Xvfb did not start:"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$XVFB_WORK/display")"
    # By address, Xlib connects over TCP.
    [ "$mode" != tcp ] || DISPLAY=127.0.0.1$DISPLAY
    export DISPLAY
    # The server names its display before it has loaded its keymap; on a
    # busy machine that can take seconds, and a game started meanwhile
    # finds no display. Wait until it answers.
    for _ in $(seq 300); do
        xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if ! xdpyinfo >/dev/null 2>&1; then
        XVFB_WHY="Xvfb on $DISPLAY does not answer:"
        return 1
    fi
    # On a number it was given, the server that answered may be another
    # system's, with ours failing to listen beside it: ours must live on.
    if [ -n "$number" ]; then
        sleep 0.2
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            XVFB_WHY="Xvfb on $DISPLAY could not listen: another server holds the display"
            return 1
        fi
    fi
}

xvfb_find_game() {
    exe=${BRICKFALL_EXE:-$1/build/brickfall}
    case $exe in /*) ;; *) exe=$PWD/$exe ;; esac
    [ -x "$exe" ] && return 0
    echo "no game at $exe: build it first (./build.sh build)"
    return 2
}

# shellcheck disable=SC2120 # every option may be left out
xvfb_start() {
    local mode=own wm=0 number="" listen=(-nolisten tcp) _
    while [ $# -gt 0 ]; do
        case $1 in
            --tcp | --abstract) mode=${1#--} ;;
            --wm) wm=1 ;;
            *) echo "xvfb_start: unknown option $1" >&2; return 2 ;;
        esac
        shift
    done
    XVFB_WORK=$(mktemp -d)
    GAME_LOG=$XVFB_WORK/game.log
    # A number chosen here may be taken between the look and the server's
    # start, by a run in a system that shares the sockets but not /tmp (a
    # chroot running the same check): then the next one.
    local tries
    for tries in 1 2 3 4 5; do
        case $mode in
            tcp) number=$(xvfb_free_tcp_display $((${number:-99} + 1))); listen=(-listen tcp) ;;
            abstract) number=$(xvfb_free_abstract_display) ;;
        esac
        xvfb_launch "$mode" "$number" "${listen[@]}" && break
        if [ -z "$number" ] || [ "$tries" = 5 ] || kill -0 "$XVFB_PID" 2>/dev/null; then
            echo "$XVFB_WHY"
            cat "$XVFB_WORK/xvfb.log"
            return 1
        fi
    done
    echo "Xvfb on $DISPLAY ($XVFB_SCREEN)"
    [ "$wm" = 0 ] || xvfb_wm_start
}

# The first display from FIRST (default 100) that no live server holds: by
# its lock (one whose server is gone, killed by a check, is stale, and the
# server takes it over), by its abstract socket or by its TCP port, which a
# system with a /tmp of its own may hold.
xvfb_free_tcp_display() {
    local number holder
    for number in $(seq "${1:-100}" 199); do
        holder=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock" || true)
        if [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null; then
            continue
        fi
        grep -aq "@/tmp/\.X11-unix/X$number\$" /proc/net/unix 2>/dev/null && continue
        xvfb_port_listened $((6000 + number)) && continue
        break
    done
    echo "$number"
}

# Whether something listens on the TCP port, IPv4 or IPv6.
xvfb_port_listened() {
    local hex
    hex=$(printf '%04X' "$1")
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v port=":$hex" '$4 == "0A" && $2 ~ port "$" { found = 1 } END { exit !found }'
}

# X clients try the abstract socket first, and a chroot or testbed may share
# those with the host and other systems while its /tmp is its own: a number
# none of them uses, from a random start so that two systems rarely race.
xvfb_free_abstract_display() {
    local used n
    used=$(grep -ao '@/tmp/\.X11-unix/X[0-9]*' /proc/net/unix | sed 's/.*X//' | sort -u || true)
    n=$((10 + RANDOM % 80))
    while printf '%s\n' "$used" | grep -qx "$n"; do n=$((n + 1)); done
    echo "$n"
}

# A manager has taken over once it names itself on the root window, as
# EWMH managers do.
xvfb_wm_start() {
    local _
    openbox >"$XVFB_WORK/openbox.log" 2>&1 &
    XVFB_WM_PID=$!
    for _ in $(seq 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            # openbox names itself before it has finished starting; a window
            # mapped meanwhile on a busy machine may never show.
            sleep 2
            return 0
        fi
        kill -0 "$XVFB_WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not start:"
    cat "$XVFB_WORK/openbox.log"
    return 1
}

# The game shows itself on the X server, whatever the caller's session is.
game_start() {
    local dir=$1
    shift
    (cd "$dir" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$@") </dev/null >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    GAME_EXIT=""
}

# As game_start, with the two outputs kept apart, for checks that must know
# which one a line went to and that nothing went to the other.
game_start_apart() {
    local dir=$1
    shift
    GAME_ERR=$XVFB_WORK/game.err
    (cd "$dir" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$@") </dev/null >"$GAME_LOG" 2>"$GAME_ERR" &
    GAME_PID=$!
    GAME_EXIT=""
}

game_find_window() {
    local _
    GAME_WINDOW=""
    for _ in $(seq 300); do
        GAME_WINDOW=$(xdotool search --name Brickfall 2>/dev/null | head -n 1 || true)
        [ -n "$GAME_WINDOW" ] && break
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            echo "the game ended before its window appeared; it said:" >&2
            cat "$GAME_LOG" >&2
            return 1
        fi
        sleep 0.1
    done
    if [ -z "$GAME_WINDOW" ]; then
        echo "no window with Brickfall in its name appeared within 30 s" >&2
        return 1
    fi
    echo "window $GAME_WINDOW: \"$(xdotool getwindowname "$GAME_WINDOW")\""
    # Without a window manager the pointer decides the focus; set it anyway
    # so the keys below reach the game.
    xdotool windowfocus --sync "$GAME_WINDOW" >/dev/null 2>&1 || true
    # Give the game a moment to draw its first frames.
    sleep 1
}

game_key() {
    local key
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.3
    done
}

game_hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

xvfb_screenshot() {
    xwd -root -silent >"$1"
}

# When the game goes on, the stop plays as one frame (a long one as a stall).
game_stopped_screenshot() {
    kill -STOP "$GAME_PID"
    xvfb_screenshot "$1"
    kill -CONT "$GAME_PID"
}

# Waits at most $1 seconds; a game still running then is killed.
# Ends a game that would not end: SIGTERM, and SIGKILL 2 s later, since a
# game stuck in a library may only note the SIGTERM and spin on.
game_stop() {
    local _
    kill "$GAME_PID" 2>/dev/null || true
    for _ in $(seq 20); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
}

game_wait_exit() {
    local _ steps=$(($1 * 10))
    for _ in $(seq "$steps"); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        echo "the game did not end within $1 s"
        game_stop
        return 1
    fi
    GAME_EXIT=0
    wait "$GAME_PID" || GAME_EXIT=$?
    GAME_PID=""
    echo "exit code $GAME_EXIT"
}

game_quit_from_menu() {
    game_key Escape
    game_wait_exit 10 || return 1
    if [ "$GAME_EXIT" != 0 ]; then
        echo "the game ended with $GAME_EXIT instead of 0; it said:"
        cat "$GAME_LOG"
        return 1
    fi
}

xvfb_cleanup() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        game_stop
    fi
    GAME_PID=""
    if [ -n "$XVFB_WM_PID" ]; then
        kill "$XVFB_WM_PID" 2>/dev/null || true
        wait "$XVFB_WM_PID" 2>/dev/null || true
    fi
    XVFB_WM_PID=""
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    XVFB_PID=""
    if [ -n "$XVFB_WORK" ]; then
        rm -rf "$XVFB_WORK"
    fi
    XVFB_WORK=""
}

# The bat's second row is pale chrome over 44 pixels, which nothing else in
# the playfield is over 30 pixels in a row (the ball is 16 wide). Prints the
# start and length of the longest pale run in that row, or "-1 N" when it is
# shorter than 30.
xwd_pale_run() {
    convert "xwd:$1" -crop "x1+0+$2" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 |
        awk 'BEGIN { best = 0; start = -1; x = 0 }
             {
                 pale = $1 >= 170 && $2 >= 170 && $3 >= 190
                 if (pale && run == 0) first = x
                 run = pale ? run + 1 : 0
                 if (run > best) { best = run; start = first }
                 x++
             }
             END { print (best >= 30 ? start : -1), best }'
}

# Held Right takes the bat to the wall, where it misses the ball when that
# comes down, and the "GO FOR IT!" panel that follows hides the bat. On a
# busy machine that can happen within any fixed hold, so the screenshots are
# taken with the game stopped and repeated while Right is held, until one
# shows the bat moved; after a lost ball Enter closes the panel and the bat
# goes again from the middle. Every loop is bounded.
# shellcheck disable=SC2034 # BAT_LEN is for the callers
game_bat_right() {
    local row=$1 min=$2 before=$3 after=$4 _
    BAT_BEFORE=-1 BAT_LEN=0 BAT_AFTER=-1
    for _ in 1 2 3 4 5; do
        game_stopped_screenshot "$before"
        read -r BAT_BEFORE BAT_LEN <<<"$(xwd_pale_run "$before" "$row")"
        if [ "$BAT_BEFORE" -lt 0 ]; then
            game_key Return
            continue
        fi
        xdotool keydown Right
        for _ in $(seq 20); do
            game_stopped_screenshot "$after"
            read -r BAT_AFTER _ <<<"$(xwd_pale_run "$after" "$row")"
            if [ "$BAT_AFTER" -lt 0 ] || [ "$BAT_AFTER" -ge $((BAT_BEFORE + min)) ]; then
                break
            fi
        done
        xdotool keyup Right
        [ "$BAT_AFTER" -lt 0 ] || return 0
        game_key Return
    done
}

# Whether the box "W H X Y" of the menu on a WxH screen lies where the one
# on the 640x400 screen does (REFERENCE), scaled by the largest factor that
# fits and centred, give or take a scaled pixel and the filter's fringe.
# Prints the box it expected.
box_fits() {
    local size=$1 box=$2 reference=$3
    awk -v size="$size" -v box="$box" -v ref="$reference" 'BEGIN {
        split(size, screen, "x"); split(box, b, " "); split(ref, r, " ")
        s = screen[1] / 640; if (screen[2] / 400 < s) s = screen[2] / 400
        ox = int((screen[1] - int(640 * s)) / 2); oy = int((screen[2] - int(400 * s)) / 2)
        want[1] = r[1] * s; want[2] = r[2] * s; want[3] = ox + r[3] * s; want[4] = oy + r[4] * s
        slack = int(s) + 3; fits = 1
        for (i = 1; i <= 4; i++) if (b[i] - want[i] > slack || want[i] - b[i] > slack) fits = 0
        printf "%dx%d+%d+%d\n", want[1], want[2], want[3], want[4]
        exit !fits
    }'
}
