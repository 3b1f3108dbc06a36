#!/usr/bin/env bash
# The Debian package on fresh minimal Debian 12 and 13 systems, one after
# the other, under weston's headless backend (1280x800), with no X server at
# all:
#  - the game starts on SDL's Wayland driver and its surface is full screen
#    on the output and has the keyboard;
#  - it takes keys: Enter, Enter (into play), Escape (back to the menu) leave
#    it running, and Escape then quits with exit code 0;
#  - on a compositor with no input device it ends at once with its one line
#    "Unable to set 640x400 video: ... has no input device" and exit code 1;
#  - the compositor killed during start-up (16 moments from 0 to 1.5 s after
#    the game started, SIGKILL and SIGTERM at each: 32 runs a round) ends it
#    within 5 s with one line, "Unable to set 640x400 video: ..." or "Lost
#    the display: ...", and exit code 1: never a hang, a crash or a quiet 0;
#  - the compositor killed in play (SIGKILL, then SIGTERM, a few times each)
#    ends it within 5 s with the one line "Lost the display: ..." and exit
#    code 1.
# Weston has no virtual keyboard and its headless backend no input, so a
# small weston module (checks/lib/wayland_keys.c, built inside) gives it a
# keyboard that the check drives; the keys take weston's own path to the
# game.
#   checks/wayland_check.sh [--deb FILE] [--cache] [--runs N] [--rounds N]
#                           [--suites "S..."]
#     --deb FILE       the package (default: built from HEAD, without its
#                      tests)
#     --cache          reuse the systems cached by scripts/debian_chroot.sh
#     --runs N         compositor kills in play per signal (default 3)
#     --rounds N       rounds of the start-up kills (default 1)
#     --suites "S..."  Debian releases (default: "bookworm trixie", that is
#                      weston 10 and SDL 2.26, then weston 14 and SDL 2.32)
#     -h, --help       this text
# Run as root. The systems live under /srv/brickfall-chroots and are deleted
# afterwards.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root

deb=""
cache=none
runs=3
rounds=1
suites="bookworm trixie"
while [ $# -gt 0 ]; do
    case $1 in
        --deb) deb=$(readlink -f "$2"); shift 2 ;;
        --cache) cache=${BRICKFALL_CHROOT_CACHE:-/var/cache/brickfall-chroots}; shift ;;
        --runs) runs=$2; shift 2 ;;
        -h | --help) usage_from_header 0 ;;
        --rounds) rounds=$2; shift 2 ;;
        --suites) suites=$2; shift 2 ;;
        *) usage_from_header 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "run as root"; exit 1; }

started=$(date +%s)
work=$(mktemp -d)
dir=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    if [ -n "$dir" ] && [ -e "$dir" ]; then "$chroot_tool" delete "$dir"; fi
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$deb" ]; then
    install_missing debootstrap build-essential debhelper dpkg-dev git || exit 1
    echo "== building the package from HEAD ($(git -C "$root" rev-parse --short HEAD))"
    deb=$(build_package "$work") || { echo "FAIL: the package did not build"; exit 1; }
else
    install_missing debootstrap || exit 1
fi
[ -f "$deb" ] || { echo "no package $deb"; exit 1; }
echo "package: $(basename "$deb")"

failed=()
for suite in $suites; do
    t0=$(date +%s)
    echo "== $suite"
    dir=/srv/brickfall-chroots/wayland-$suite-$$
    mkdir -p "$(dirname "$dir")"
    BRICKFALL_CHROOT_CACHE=$cache "$chroot_tool" create "$suite" "$dir"
    mkdir -p "$dir/var/tmp/brickfall"
    cp "$deb" "$root/checks/lib/wayland_keys.c" "$root/checks/lib/wayland_inside.sh" "$dir/var/tmp/brickfall/"
    in_debian "$dir" bash /var/tmp/brickfall/wayland_inside.sh "$runs" "$rounds" || failed+=("$suite")
    "$chroot_tool" delete "$dir"
    echo "wayland check ($suite): $(($(date +%s) - t0)) s"
done
echo "wayland check ($suites): $(($(date +%s) - started)) s"
[ ${#failed[@]} = 0 ] || { echo "FAIL: ${failed[*]}"; exit 1; }
