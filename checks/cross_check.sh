#!/usr/bin/env bash
# Builds the game and its tests for other Debian architectures and runs them
# there: a Debian 12 chroot holds Debian's cross compilers and each
# architecture's -dev packages side by side (multiarch), and the foreign
# programs run through qemu-user, which binfmt_misc starts for them, so the
# tests that start the game or the autopilot as a child process work too.
#
#   checks/cross_check.sh [options] [arch...]   (default: armhf arm64 s390x i386 ppc64el)
#     --replay-levels N   replay only the first N levels of the whole game
#                         (default 10, the whole table; 0 leaves the replay out)
#     --no-suite          leave out the unit suite (ctest -LE 'xvfb|replay|lint')
#     --quick             under emulation, leave out the four tests that play
#                         level 1 outside the replay (the real loop's, the
#                         off-screen stand-in's, the pads' and the reset
#                         world's): they take most of the suite's
#                         time there, and the replay's level hashes already
#                         show that level 1 plays the same on the processor
#     --package           also build the Debian package for each arch
#                         (dpkg-buildpackage -a ARCH, DEB_BUILD_OPTIONS=nocheck)
#     --worktree          use the work tree as it is instead of the committed HEAD
#     --jobs N            parallel build and test jobs (default 2)
#     -h, --help          this text
#
# Run as root: it installs debootstrap, qemu-user-static and binfmt-support
# on the host when missing, and makes (or reuses) the chroot in
# $BRICKFALL_CROSS_ROOT (default /srv/brickfall-cross/bookworm). Builds and
# logs live inside the chroot (/build/ARCH, /logs); nothing is written into
# the work tree. Under emulation the tests see BRICKFALL_UNDER_QEMU=1, and
# the few that cannot work there skip themselves with the reason.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
src=$lib_root

root=${BRICKFALL_CROSS_ROOT:-/srv/brickfall-cross/bookworm}
mirror=${BRICKFALL_MIRROR:-http://deb.debian.org/debian}
jobs=2
replay_levels=10
suite=1
quick=0
package=0
worktree=0
arches=()
while [ $# -gt 0 ]; do
    case "$1" in
        --replay-levels) replay_levels=$2; shift ;;
        --no-suite) suite=0 ;;
        --quick) quick=1 ;;
        --package) package=1 ;;
        --worktree) worktree=1 ;;
        --jobs) jobs=$2; shift ;;
        -h|--help) usage_from_header 0 ;;
        -*) echo "unknown option $1" >&2; usage_from_header 2 ;;
        *) arches+=("$1") ;;
    esac
    shift
done
[ ${#arches[@]} -gt 0 ] || arches=(armhf arm64 s390x i386 ppc64el)
case "$replay_levels" in
    [0-9]|10) ;;
    *) echo "--replay-levels takes 0 to 10" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "cross_check.sh needs root (chroot, mounts, binfmt)" >&2; exit 2; }

host_arch=$(dpkg --print-architecture)
# The binfmt entry qemu-user-static registers for each Debian architecture.
qemu_name() {
    case "$1" in
        armhf|armel) echo arm ;;
        arm64) echo aarch64 ;;
        ppc64el) echo ppc64le ;;
        i386) echo i386 ;;
        amd64) echo x86_64 ;;
        *) echo "$1" ;;
    esac
}
# Native when the host's processor runs the architecture's programs itself.
runs_natively() {
    [ "$1" = "$host_arch" ] || { [ "$host_arch" = amd64 ] && [ "$1" = i386 ]; }
}

started=$SECONDS
declare -A took result
# Wall and processor time of a step: under emulation the processor time
# shows the cost even on a machine busy with other work. `times` must run
# in this shell, not in a command substitution (a subshell starts its
# counts at zero), hence the file.
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
cpu_now_read() {
    times >"$cpu_file"
    cpu_now=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, a, "m"); n += a[1] * 60 + a[2] } printf "%d", n }' "$cpu_file")
}
timer_start() { wall0=$SECONDS; cpu_now_read; cpu0=$cpu_now; }
timer_stop() { cpu_now_read; took[$1]="$((SECONDS - wall0))s (cpu $((cpu_now - cpu0))s)"; }
stamp() { date +%H:%M:%S; }
say() { echo "[$(stamp)] $*"; }

# apt-get in the chroot, with the lock timeout and retries of apt_run.
chroot_apt() {
    in_debian "$root" apt-get -o DPkg::Lock::Timeout="$apt_lock_timeout" -o Acquire::Retries=3 -o APT::Install-Recommends=false -q "$@"
}

# ------------------------------------------------------------------ host
timer_start
need=(debootstrap binfmt-support)
for arch in "${arches[@]}"; do
    [ "$arch" = "$host_arch" ] || need+=(qemu-user-static)
done
install_missing "${need[@]}" || { echo "could not install ${need[*]} on the host" >&2; exit 1; }
# binfmt_misc starts qemu for foreign programs, also inside the chroot: the
# entries are registered with the F flag, so the interpreter is opened now
# and need not exist in the chroot.
mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
for arch in "${arches[@]}"; do
    runs_natively "$arch" && continue
    name=qemu-$(qemu_name "$arch")
    [ -e "/proc/sys/fs/binfmt_misc/$name" ] || update-binfmts --enable "$name"
    grep -q '^flags:.*F' "/proc/sys/fs/binfmt_misc/$name" ||
        { echo "binfmt entry $name lacks the F flag: programs in the chroot would not find qemu" >&2; exit 1; }
done
timer_stop host

# Debian's qemu-user-static registers no i386 entry on amd64, whose kernel
# usually runs such programs itself; one built or booted without 32-bit
# support needs it all the same.
register_i386_qemu() {
    [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && return
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
        >/proc/sys/fs/binfmt_misc/register
}

# ---------------------------------------------------------------- chroot
# One runner at a time per chroot: apt and the build folders are shared.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9

timer_start
if [ ! -e "$root/var/lib/brickfall-cross/base" ]; then
    say "making a Debian 12 chroot in $root"
    "$chroot_tool" delete "$root"
    "$chroot_tool" create bookworm "$root" >/dev/null
    # The security suite publishes no s390x packages, and multiarch wants a
    # library at one version for all architectures: without that suite,
    # and with what came from it taken back to the release's versions.
    printf 'deb %s bookworm main\ndeb %s bookworm-updates main\n' "$mirror" "$mirror" >"$root/etc/apt/sources.list"
    printf 'Package: *\nPin: release o=Debian\nPin-Priority: 1001\n' >"$root/etc/apt/preferences.d/no-security"
    chroot_apt update >/dev/null
    chroot_apt dist-upgrade -y --allow-downgrades >/dev/null 2>&1
    mkdir -p "$root/var/lib/brickfall-cross"
    touch "$root/var/lib/brickfall-cross/base"
fi
timer_stop chroot

# ---------------------------------------------------------------- source
timer_start
rm -rf "$root/src/brickfall"
mkdir -p "$root/src/brickfall" "$root/logs"
if [ "$worktree" = 1 ] && git -C "$src" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    # Tracked and new files as they are now; deleted ones are left out.
    (cd "$src" && git ls-files -z -co --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
        tar -xf - -C "$root/src/brickfall"
else
    copy_commit "$root/src/brickfall"
fi
timer_stop source

# The libraries come from the package's own build dependencies, so the
# check follows debian/control.
timer_start
stamps=$root/var/lib/brickfall-cross
new=()
for arch in "${arches[@]}"; do
    [ -e "$stamps/$arch" ] || new+=("$arch")
done
if [ ${#new[@]} -gt 0 ] || [ ! -e "$stamps/tools" ]; then
    say "installing the cross toolchains in the chroot: ${new[*]}"
    for arch in "${new[@]}"; do
        [ "$arch" = "$host_arch" ] || in_debian "$root" dpkg --add-architecture "$arch"
    done
    chroot_apt update >/dev/null
    cross=()
    for arch in "${new[@]}"; do
        [ "$arch" = "$host_arch" ] || cross+=("crossbuild-essential-$arch")
    done
    chroot_apt install -y build-essential cmake make debhelper dpkg-dev fakeroot "${cross[@]}" \
        >"$stamps/apt.log" 2>&1 || { tail -30 "$stamps/apt.log"; exit 1; }
    touch "$stamps/tools"
    for arch in "${new[@]}"; do touch "$stamps/$arch"; done
fi
for arch in "${arches[@]}"; do
    chroot_apt build-dep -y -a "$arch" /src/brickfall >"$stamps/build-dep-$arch.log" 2>&1 || {
        chroot_apt update >/dev/null
        chroot_apt build-dep -y -a "$arch" /src/brickfall >"$stamps/build-dep-$arch.log" 2>&1
    } || { tail -30 "$stamps/build-dep-$arch.log"; exit 1; }
done
timer_stop packages

# ------------------------------------------------------------- per arch
status=0
for arch in "${arches[@]}"; do
    triplet=$(in_debian "$root" dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    cpu=$(in_debian "$root" dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
    emulated=1
    if runs_natively "$arch"; then
        emulated=0
        if [ "$arch" = i386 ] && [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ] &&
            ! chroot "$root" /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
            say "$arch: this kernel runs no 32-bit x86 programs; qemu-i386 will"
            register_i386_qemu
        fi
        # A binfmt_misc entry comes before the kernel's own loader.
        [ "$arch" != i386 ] || ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null || emulated=1
    fi
    env=(SDL_VIDEODRIVER=dummy)
    leave_out=""
    if [ "$emulated" = 1 ]; then
        env+=(BRICKFALL_UNDER_QEMU=1)
        # Long, but one line: ctest takes one pattern.
        [ "$quick" = 0 ] || leave_out="-E '^(FullGame\.TheAutopilotClearsLevelOneAndSeesWellDone|Replay\.TheOffscreenStandInDrawsWhatTheScreenShows|Pads\.LevelOnePlayedFromAPadAloneDrawsTheFramesTheKeysDraw|World\.AResetWorldReplaysAsAFreshProcess)\$'"
    fi
    build=/build/$arch
    result[$arch]=""

    say "$arch: build ($triplet)"
    timer_start
    rm -rf "$root$build"
    if in_debian "$root" cmake -S /src/brickfall -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$cpu" \
            -DCMAKE_CXX_COMPILER="$triplet-g++" -DPKG_CONFIG_EXECUTABLE="/usr/bin/$triplet-pkg-config" \
            >"$root/logs/$arch-build.log" 2>&1 &&
        in_debian "$root" cmake --build "$build" -j "$jobs" --target brickfall_tests brickfall_replay_tests autopilot \
            >>"$root/logs/$arch-build.log" 2>&1; then
        result[$arch]="build ok"
    else
        tail -30 "$root/logs/$arch-build.log"
        result[$arch]="BUILD FAILED"
        status=1
    fi
    timer_stop "$arch-build"
    [ "${result[$arch]}" = "build ok" ] || continue

    if [ "$suite" = 1 ]; then
        say "$arch: suite"
        timer_start
        if in_debian "$root" sh -c "cd $build && env ${env[*]} ctest -LE 'xvfb|replay|lint' $leave_out -j $jobs --output-on-failure" \
                >"$root/logs/$arch-suite.log" 2>&1; then
            result[$arch]+=", suite ok"
        else
            sed -n '/tests passed/,$p' "$root/logs/$arch-suite.log"
            result[$arch]+=", SUITE FAILED"
            status=1
        fi
        summary=$(grep -E 'tests passed' "$root/logs/$arch-suite.log" || true)
        skipped=$(grep -c -- '\*\*\*Skipped' "$root/logs/$arch-suite.log" || true)
        result[$arch]+=" (${summary:-no summary}; $skipped skipped${leave_out:+; quick})"
        timer_stop "$arch-suite"
    fi

    if [ "$replay_levels" != 0 ]; then
        say "$arch: replay of $replay_levels levels"
        timer_start
        # The test program itself rather than ctest: the replay's TIMEOUT
        # property (900 s) is made for native speed and wins over --timeout.
        filter=""
        [ -z "$leave_out" ] || filter=--gtest_filter=-Replay.TheOffscreenStandInDrawsWhatTheScreenShows
        if in_debian "$root" sh -c "cd /src/brickfall && env ${env[*]} BRICKFALL_REPLAY_LEVELS=$replay_levels \
                $build/tests/brickfall_replay_tests $filter" \
                >"$root/logs/$arch-replay.log" 2>&1; then
            result[$arch]+=", replay ok"
        else
            grep -E -A6 'Failure|FAILED' "$root/logs/$arch-replay.log" | head -30 || true
            result[$arch]+=", REPLAY FAILED"
            status=1
        fi
        timer_stop "$arch-replay"
    fi

    if [ "$package" = 1 ]; then
        say "$arch: package"
        timer_start
        pkg=/pkg/$arch
        rm -rf "$root$pkg"
        mkdir -p "$root$pkg"
        cp -a "$root/src/brickfall" "$root$pkg/brickfall"
        # Debian's way for cross builds: no tests (nocheck), as the suite
        # already ran above.
        if in_debian "$root" sh -c "cd $pkg/brickfall && DEB_BUILD_OPTIONS='nocheck parallel=$jobs' \
                dpkg-buildpackage -a $arch --build-profiles=nocheck -us -uc -b" >"$root/logs/$arch-package.log" 2>&1; then
            debs=$(cd "$root$pkg" && printf '%s ' ./*.deb)
            result[$arch]+=", package ok ($debs)"
        else
            tail -30 "$root/logs/$arch-package.log"
            result[$arch]+=", PACKAGE FAILED"
            status=1
        fi
        timer_stop "$arch-package"
    fi
done

# --------------------------------------------------------------- summary
echo
echo "== cross check (logs in $root/logs)"
printf '  host tools %s, chroot %s, packages %s, source %s\n' \
    "${took[host]}" "${took[chroot]}" "${took[packages]}" "${took[source]}"
for arch in "${arches[@]}"; do
    times="build ${took[$arch-build]:-}"
    [ -z "${took[$arch-suite]:-}" ] || times+=", suite ${took[$arch-suite]}"
    [ -z "${took[$arch-replay]:-}" ] || times+=", replay ${took[$arch-replay]}"
    [ -z "${took[$arch-package]:-}" ] || times+=", package ${took[$arch-package]}"
    printf '  %-8s %s\n           %s\n' "$arch" "${result[$arch]}" "$times"
done
printf '  total %ss\n' "$((SECONDS - started))"
rm -f "$cpu_file"
exit "$status"
