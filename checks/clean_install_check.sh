#!/usr/bin/env bash
# Installs the Debian package on fresh minimal Debian 12 and 13 systems, as a
# player's new machine gets it, and plays it there:
#  - apt-get install ./brickfall_*.deb; lists what that pulled in and its size;
#  - then (test tools only now) Xvfb at 1280x800x24 with openbox: starts
#    `brickfall` from /, checks it runs on sdl12-compat over SDL 2 (the
#    libraries mapped into the process), takes screenshots, checks the
#    picture fills the screen at twice its size, plays (Enter, Right) and
#    quits with Escape twice (exit code 0);
#  - with no display: one line "Unable to set 640x400 video: ..." and exit 1;
#  - purges it and finds nothing left.
#   checks/clean_install_check.sh [options]
#     --deb FILE          the package to check (default: build one from HEAD,
#                         without running the test suite)
#     --suites "S..."     Debian releases (default: "bookworm trixie")
#     --other-game PKG    also install the SDL 1.2 game PKG from the archive,
#                         after and before this one, and start both
#     --cache             reuse systems cached by scripts/debian_chroot.sh (by
#                         default everything is downloaded, as on a new machine)
#     --out DIR           screenshots and lists (default: a temporary folder)
#     --one-by-one        check the releases one after the other, not side by side
#     -h, --help          this text
# Run as root. The systems live under /srv/brickfall-chroots and are deleted
# afterwards.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root

deb=""
suites="bookworm trixie"
other=""
cache=none
out=""
parallel=1
while [ $# -gt 0 ]; do
    case $1 in
        --deb) deb=$(readlink -f "$2"); shift 2 ;;
        --suites) suites=$2; shift 2 ;;
        --other-game) other=$2; shift 2 ;;
        --cache) cache=${BRICKFALL_CHROOT_CACHE:-/var/cache/brickfall-chroots}; shift ;;
        --out) out=$2; shift 2 ;;
        --one-by-one) parallel=0; shift ;;
        -h | --help) usage_from_header 0 ;;
        *) usage_from_header 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "run as root"; exit 1; }

started=$(date +%s)
work=$(mktemp -d)
chroots=/srv/brickfall-chroots
mkdir -p "$chroots"
[ -n "$out" ] || out=$work/out
mkdir -p "$out"
out=$(readlink -f "$out")
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    local dir
    beside_stop_all
    for dir in "$chroots/clean-"*"-$$"; do
        if [ -e "$dir" ]; then "$chroot_tool" delete "$dir"; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

need=(debootstrap imagemagick)
[ -n "$deb" ] || need+=(build-essential debhelper dpkg-dev git)
install_missing "${need[@]}" || { echo "FAIL: could not install ${need[*]}"; exit 1; }

if [ -z "$deb" ]; then
    echo "== building the package from HEAD ($(git -C "$root" rev-parse --short HEAD))"
    t0=$(date +%s)
    deb=$(build_package "$work") || { echo "FAIL: the package did not build"; exit 1; }
    echo "built $(basename "$deb") in $(($(date +%s) - t0)) s"
fi
[ -f "$deb" ] || { echo "no package $deb"; exit 1; }
echo "package: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"

# The bat (GFX/MAILA.png, 64x8) lies at y=380 of the 640x400 picture; its
# second row is pale over 44 pixels, which nothing else in the playfield is.
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"

# The screen is 1280x800, the picture 640x400: scaled to the height it is
# twice as large in both directions and fills the screen. The bat's pale
# row then spans two screen rows, 762 and 763, and about 88 pixels.
# shellcheck disable=SC2317 # called from the jobs
check_picture() {
    local dir=$1 size before after len
    size=$(identify -format '%wx%h' "xwd:$dir/menu.xwd")
    [ "$size" = 1280x800 ] || { echo "screenshot is $size"; return 1; }
    # A picture that is really there has many colours, not a blank screen.
    colours=$(convert "xwd:$dir/menu.xwd" -format '%k' info:)
    echo "menu: $size, $colours colours"
    [ "$colours" -ge 50 ] || { echo "the menu screenshot is (nearly) blank"; return 1; }
    # In play the picture reaches all four edges (brick walls, the bat's
    # floor): none of them is one flat colour, as a border would be.
    local edge
    for edge in 1280x4+0+0 1280x4+0+796 4x800+0+0 4x800+1276+0; do
        [ "$(convert "xwd:$dir/play_before.xwd" -crop "$edge" +repage -format '%k' info:)" -gt 1 ] ||
            { echo "the edge $edge is one flat colour (letterboxed or not scaled)"; return 1; }
    done
    read -r before len <<<"$(xwd_pale_run "$dir/play_before.xwd" 763)"
    read -r after _ <<<"$(xwd_pale_run "$dir/play_after.xwd" 763)"
    echo "bat row 763: at x=$before ($len px pale) before Right, at x=$after after"
    if [ "$before" -lt 0 ] || [ "$len" -lt 80 ] || [ "$len" -gt 96 ]; then
        echo "no bat twice as wide at the bottom: not scaled to 1280x800"
        return 1
    fi
    [ "$(xwd_pale_run "$dir/play_before.xwd" 762 | cut -d' ' -f2)" -ge 80 ] ||
        { echo "the bat's pale row is not two screen rows high"; return 1; }
    [ "$after" -ge $((before + 40)) ] || { echo "the bat did not move right"; return 1; }
    local f
    for f in menu play_before play_after; do
        convert "xwd:$dir/$f.xwd" "$dir/$f.png" && rm -f "$dir/$f.xwd"
    done
}

# One release, from debootstrap to purge; prints as it goes. A job of its
# own (beside_start), so a failed command anywhere in it ends it.
# shellcheck disable=SC2317 # a job, started by beside_start
check_suite() {
    local suite=$1 dir=$chroots/clean-$1-$$ t0 t1 so=$out/$1
    mkdir -p "$so"
    t0=$(date +%s)
    echo "== $suite: minimal system"
    env BRICKFALL_CHROOT_CACHE="$cache" "$chroot_tool" create "$suite" "$dir" | sed "s/^/$suite: /"
    t1=$(date +%s)
    echo "$suite: system ready in $((t1 - t0)) s"
    mkdir -p "$dir/var/tmp/brickfall"
    cp "$deb" "$root/scripts/xvfb_lib.sh" "$root/checks/lib/clean_install_inside.sh" "$dir/var/tmp/brickfall/"
    run() { in_debian "$dir" bash /var/tmp/brickfall/clean_install_inside.sh "$@"; }
    sh_in() { in_debian "$dir" sh -c "$1" 2>&1 | sed "s/^/$suite: /"; }
    keep_out() { cp -r "$dir/var/tmp/brickfall/out/." "$so/"; }
    local step
    for step in install test-tools play no-display ${other:+"other-game $other"} purge; do
        echo "== $suite: $step"
        # shellcheck disable=SC2086 # "other-game PKG" is two words
        if ! run $step 2>&1 | sed "s/^/$suite: /"; then
            keep_out
            echo "FAIL: $suite: $step"
            return 1
        fi
        if [ "$step" = play ]; then
            keep_out
            if ! check_picture "$so" 2>&1 | sed "s/^/$suite: /"; then
                echo "FAIL: $suite: the picture"
                return 1
            fi
        fi
    done
    keep_out
    if [ -n "$other" ]; then
        # The other order: the other game first (with the classic SDL 1.2
        # where the release still has it), then this one.
        echo "== $suite: $other first, then brickfall"
        sh_in "apt-get -q -y purge --autoremove $other >/dev/null; ls /usr/lib/*/libSDL-1.2.so.0 2>/dev/null || echo 'no SDL 1.2 left'"
        sh_in "apt-get -q -y install $other >/dev/null; echo $other installed, SDL 1.2 from \$(dpkg -S \$(readlink -f /usr/lib/*/libSDL-1.2.so.0))"
        if ! sh_in "apt-get -q -y install /var/tmp/brickfall/brickfall_*.deb | grep -E '^(Removing|  [a-z0-9])|REMOVED|NEW' ;
                    dpkg-query -W -f='\${Status} \${Package}\n' $other brickfall | grep -c 'install ok installed' | grep -qx 2"; then
            echo "FAIL: $suite: brickfall and $other are not both installed"
            return 1
        fi
        if ! run other-game "$other" 2>&1 | sed "s/^/$suite: /"; then
            echo "FAIL: $suite: $other beside brickfall"
            return 1
        fi
    fi
    keep_out
    "$chroot_tool" delete "$dir"
    echo "PASS: $suite in $(($(date +%s) - t0)) s (system $((t1 - t0)) s, checks $(($(date +%s) - t1)) s)"
}

# Every release is checked in a job of its own (beside_start), side by side
# or one after the other.
rc=0
report_next() {
    beside_wait_next || return 1
    [ "$beside_rc" = 0 ] || rc=1
    cat "$beside_log"
}
for suite in $suites; do
    beside_start "$suite" "$work/$suite.log" check_suite "$suite"
    [ "$parallel" = 1 ] || report_next
done
while report_next; do :; done
echo
echo "screenshots and lists: $out"
if [ "$rc" = 0 ]; then
    echo "PASS: clean installs of $(basename "$deb") on $suites in $(($(date +%s) - started)) s"
else
    echo "FAIL: see above"
fi
exit "$rc"
