#!/usr/bin/env bash
# The game writes nothing to disk, and neither does any library in its
# process: it runs under strace in a private X server (Xvfb) with a fresh
# HOME and fresh XDG folders, so every cache starts cold (a warm cache would
# be read, not written, and hide the writer), plays a few seconds and quits
# with Escape. It fails on any file opened for writing (O_WRONLY, O_RDWR,
# O_CREAT or O_TRUNC) and on anything created, renamed, linked, removed or
# truncated, outside /dev, /proc and the X socket folder /tmp/.X11-unix.
# Attempts that failed count too: they show what would be written elsewhere.
#   checks/disk_write_check.sh [--help]
# The game is $BRICKFALL_EXE when set (CTest sets it), else build/brickfall.
# It starts from the repository root, where GFX/ is. Needs the Debian
# packages strace, xvfb, xdotool and x11-utils.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"
usage_on_help "$@"
[ $# -eq 0 ] || usage_from_header 2

xvfb_need_tools strace || exit 2
xvfb_find_game "$root" || exit 2

work=$(mktemp -d)
finish() {
    xvfb_cleanup
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The calls that write a file or change a folder.
calls=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,unlink,unlinkat,truncate
trace=$work/strace.log
home=$work/home
mkdir -p "$home"

xvfb_start || fail "no X server"
echo "game: $exe (from $root), HOME=$home"
# Mesa finds its shader cache from XDG_CACHE_HOME, else from the home
# folder in the password file (not HOME): the fresh XDG_CACHE_HOME makes
# its cache cold without touching the user's own.
game_start_apart "$root" env HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    strace -f -qq -s 4096 -o "$trace" -e trace="$calls" "$exe"
game_find_window || fail "the game's window did not appear"
game_key Return Return # a game, then play past the "GO FOR IT!" panel
game_hold Right 1
game_hold Left 1
game_key Escape # back to the menu
game_quit_from_menu || fail "the game did not quit from the menu"
[ -s "$GAME_ERR" ] && { echo "standard error:"; cat "$GAME_ERR"; }

[ -s "$trace" ] || fail "strace wrote no trace"
opens=$(grep -Ec '(open|openat|creat)\(' "$trace" || true)
[ "$opens" -gt 0 ] || fail "the trace has no open at all; strace saw nothing"

# A write is an open with a writing flag, or any of the other calls, with
# a path (any of its paths, for rename and link) outside the allowed
# folders. A relative path counts as outside. A call a thread was
# interrupted in carries its arguments on its first half.
writes=$(awk '
    /(^|[ \]])(open|openat|creat)\(/ && !/creat\(/ && !/O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/ { next }
    /(^|[ \]])(mkdir|mkdirat|rename|renameat|renameat2|link|linkat|symlink|unlink|unlinkat|truncate|open|openat|creat)\(/ {
        rest = $0
        outside = 0
        while (match(rest, /"[^"]*"/)) {
            path = substr(rest, RSTART + 1, RLENGTH - 2)
            rest = substr(rest, RSTART + RLENGTH)
            if (path !~ /^\/(dev|proc)(\/|$)/ && path !~ /^\/tmp\/\.X11-unix(\/|$)/) outside = 1
        }
        if (outside) print
    }' "$trace")
if [ -n "$writes" ]; then
    echo "written to disk while the game ran (strace):"
    echo "$writes" | head -n 40
    fail "$(echo "$writes" | wc -l) calls that write outside /dev, /proc and /tmp/.X11-unix"
fi
echo "PASS: $opens opens traced from start to quit, none for writing; nothing created, renamed or removed"
