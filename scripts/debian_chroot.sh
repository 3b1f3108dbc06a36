#!/usr/bin/env bash
# Minimal Debian systems (debootstrap --variant=minbase) for trying the game
# the way a player's fresh machine gets it.
#
#   scripts/debian_chroot.sh SUITE DIR          create DIR (bookworm, trixie, ...)
#   scripts/debian_chroot.sh create SUITE DIR   the same
#   scripts/debian_chroot.sh run DIR [CMD...]   run CMD (default: a shell)
#                                               inside DIR with /proc, /sys
#                                               and /dev mounted; unmounted
#                                               afterwards
#   scripts/debian_chroot.sh delete DIR         unmount what is left, remove DIR
#   scripts/debian_chroot.sh --help             this text
#
# A new system has the release, its updates and its security suites in its
# sources, is upgraded to them, and has no service start inside it.
#
# Environment:
#   BRICKFALL_CHROOT_CACHE   folder of tarballs of finished systems, reused
#                            while younger than a day (default
#                            /var/cache/brickfall-chroots); "none" or empty
#                            downloads everything every time, as on a new
#                            machine
#   BRICKFALL_MIRROR         default http://deb.debian.org/debian
#
# Run as root. Several systems may be used at once; each `run` mounts and
# unmounts only its own.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

mirror=${BRICKFALL_MIRROR:-http://deb.debian.org/debian}
security_mirror=${mirror%/debian}/debian-security
cache=${BRICKFALL_CHROOT_CACHE-/var/cache/brickfall-chroots}
[ "$cache" != none ] || cache=""

usage() { usage_from_header 2; }

need_root() {
    [ "$(id -u)" -eq 0 ] || { echo "debian_chroot.sh: run as root" >&2; exit 1; }
}

# Mounts what programs inside expect and keeps the mount points, in the
# order they must be unmounted, in the global array mounted.
mounted=()
mount_all() {
    local dir=$1
    mount -t proc proc "$dir/proc"
    mounted=("$dir/proc")
    mount -t sysfs sysfs "$dir/sys"
    mounted=("$dir/sys" "${mounted[@]}")
    mount --bind /dev "$dir/dev"
    mounted=("$dir/dev" "${mounted[@]}")
    mount --bind /dev/pts "$dir/dev/pts"
    mounted=("$dir/dev/pts" "${mounted[@]}")
    # A private /dev/shm and /tmp keep the host's X sockets and shared memory
    # out of sight.
    mount -t tmpfs tmpfs "$dir/dev/shm"
    mounted=("$dir/dev/shm" "${mounted[@]}")
    mount -t tmpfs tmpfs "$dir/tmp"
    mounted=("$dir/tmp" "${mounted[@]}")
}

unmount_all() {
    local m
    for m in "${mounted[@]}"; do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "could not unmount $m" >&2
    done
    mounted=()
}

# Everything still mounted below DIR (deepest first), e.g. after a killed run.
unmount_below() {
    local dir m
    dir=$(readlink -f "$1")
    awk -v d="$dir" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/mounts | sort -r |
        while IFS= read -r m; do
            umount "$m" 2>/dev/null || umount -l "$m"
        done
}

chroot_with_mounts() {
    local dir=$1
    shift
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    mounted=()
    trap unmount_all EXIT INT TERM
    mount_all "$dir"
    local rc=0
    env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive chroot "$dir" "$@" || rc=$?
    unmount_all
    trap - EXIT INT TERM
    return "$rc"
}

write_sources() {
    local suite=$1 dir=$2
    cat >"$dir/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security_mirror $suite-security main
EOF
    # Daemons that packages start on installation would outlive the chroot.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod 755 "$dir/usr/sbin/policy-rc.d"
}

create() {
    local suite=$1 dir=$2
    need_root
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
        echo "debian_chroot.sh: $dir exists and is not empty" >&2
        exit 1
    fi
    local tarball=""
    if [ -n "$cache" ]; then
        tarball=$cache/$suite-minbase-$(dpkg --print-architecture).tar.gz
        if [ -n "$(find "$tarball" -mmin -1440 2>/dev/null)" ]; then
            mkdir -p "$dir"
            tar -xzf "$tarball" -C "$dir" --numeric-owner
            echo "$suite: unpacked from $tarball"
            return
        fi
    fi
    if ! command -v debootstrap >/dev/null; then
        install_missing debootstrap debian-archive-keyring >/dev/null ||
            { echo "debian_chroot.sh: could not install debootstrap" >&2; exit 1; }
    fi
    mkdir -p "$dir"
    local log
    log=$(mktemp)
    if ! debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$log" 2>&1; then
        tail -30 "$log" >&2
        rm -f "$log"
        echo "debian_chroot.sh: debootstrap $suite failed" >&2
        exit 1
    fi
    rm -f "$log"
    write_sources "$suite" "$dir"
    chroot_with_mounts "$dir" sh -c 'apt-get -q update >/dev/null &&
        apt-get -q -y dist-upgrade >/dev/null && apt-get clean'
    echo "$suite: created in $dir"
    if [ -n "$tarball" ]; then
        mkdir -p "$cache"
        tar -czf "$tarball.tmp" -C "$dir" --numeric-owner --one-file-system .
        mv "$tarball.tmp" "$tarball"
        echo "$suite: cached as $tarball"
    fi
}

delete() {
    local dir=$1
    need_root
    [ -d "$dir" ] || return 0
    [ "$(readlink -f "$dir")" != / ] || { echo "debian_chroot.sh: refusing to delete /" >&2; exit 1; }
    unmount_below "$dir"
    rm -rf --one-file-system "$dir"
}

[ $# -ge 1 ] || usage
case $1 in
    create) [ $# -eq 3 ] || usage; create "$2" "$3" ;;
    run)
        [ $# -ge 2 ] || usage
        need_root
        dir=$2
        shift 2
        [ -x "$dir/bin/sh" ] || { echo "debian_chroot.sh: no system in $dir" >&2; exit 1; }
        [ $# -gt 0 ] || set -- /bin/bash -l
        chroot_with_mounts "$dir" "$@"
        ;;
    delete) [ $# -eq 2 ] || usage; delete "$2" ;;
    -h | --help) usage_from_header 0 ;;
    *) [ $# -eq 2 ] || usage; create "$1" "$2" ;;
esac
