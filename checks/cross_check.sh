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
#     --quick             under emulation, leave out the two tests that play
#                         level 1 outside the replay (the real loop's and the
#                         off-screen stand-in's): they take most of the suite's
#                         time there, and the replay's level hashes already
#                         show that level 1 plays the same on the processor
#     --package           also build the Debian package for each arch
#                         (dpkg-buildpackage -a ARCH, DEB_BUILD_OPTIONS=nocheck)
#     --worktree          use the work tree as it is instead of the committed HEAD
#     --jobs N            parallel build and test jobs (default 2)
#
# Run as root: it installs debootstrap, qemu-user-static and binfmt-support
# on the host when missing, and makes (or reuses) the chroot in
# $BRICKFALL_CROSS_ROOT (default /srv/brickfall-cross/bookworm). Builds and
# logs live inside the chroot (/build/ARCH, /logs); nothing is written into
# the work tree. Under emulation the tests see BRICKFALL_UNDER_QEMU=1, and
# the few that cannot work there skip themselves with the reason.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
src=$lib_root

root=${BRICKFALL_CROSS_ROOT:-/srv/brickfall-cross/bookworm}
mirror=${BRICKFALL_MIRROR:-http://deb.debian.org/debian}
jobs=2
replayLevels=10
suite=1
quick=0
package=0
worktree=0
arches=()
while [ $# -gt 0 ]; do
    case "$1" in
        --replay-levels) replayLevels=$2; shift ;;
        --no-suite) suite=0 ;;
        --quick) quick=1 ;;
        --package) package=1 ;;
        --worktree) worktree=1 ;;
        --jobs) jobs=$2; shift ;;
        -h|--help) usage_from_header 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) arches+=("$1") ;;
    esac
    shift
done
[ ${#arches[@]} -gt 0 ] || arches=(armhf arm64 s390x i386 ppc64el)
case "$replayLevels" in
    [0-9]|10) ;;
    *) echo "--replay-levels takes 0 to 10" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "cross_check.sh needs root (chroot, mounts, binfmt)" >&2; exit 2; }

hostArch=$(dpkg --print-architecture)
# The binfmt entry qemu-user-static registers for each Debian architecture.
QemuName() {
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
RunsNatively() {
    [ "$1" = "$hostArch" ] || { [ "$hostArch" = amd64 ] && [ "$1" = i386 ]; }
}

started=$SECONDS
declare -A took result
# Wall and processor time of a step: under emulation the processor time
# shows the cost even on a machine busy with other work. `times` must run
# in this shell, not in a command substitution (a subshell starts its
# counts at zero), hence the file.
cpuFile=$(mktemp)
trap 'rm -f "$cpuFile"' EXIT
CpuNow() {
    times >"$cpuFile"
    cpuNow=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, a, "m"); n += a[1] * 60 + a[2] } printf "%d", n }' "$cpuFile")
}
Begin() { wall0=$SECONDS; CpuNow; cpu0=$cpuNow; }
End() { CpuNow; took[$1]="$((SECONDS - wall0))s (cpu $((cpuNow - cpu0))s)"; }
Stamp() { date +%H:%M:%S; }
Say() { echo "[$(Stamp)] $*"; }

# Commands inside run with /proc, /sys and /dev mounted, unmounted after.
InChroot() {
    "$src/checks/debian_chroot.sh" run "$root" "$@"
}
ChrootApt() {
    InChroot apt-get -o DPkg::Lock::Timeout="$apt_lock_timeout" -o Acquire::Retries=3 -o APT::Install-Recommends=false -q "$@"
}

# ------------------------------------------------------------------ host
Begin
need=(debootstrap binfmt-support)
for arch in "${arches[@]}"; do
    [ "$arch" = "$hostArch" ] || need+=(qemu-user-static)
done
install_missing "${need[@]}" || { echo "could not install ${need[*]} on the host" >&2; exit 1; }
# binfmt_misc starts qemu for foreign programs, also inside the chroot: the
# entries are registered with the F flag, so the interpreter is opened now
# and need not exist in the chroot.
mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
for arch in "${arches[@]}"; do
    RunsNatively "$arch" && continue
    name=qemu-$(QemuName "$arch")
    [ -e "/proc/sys/fs/binfmt_misc/$name" ] || update-binfmts --enable "$name"
    grep -q '^flags:.*F' "/proc/sys/fs/binfmt_misc/$name" ||
        { echo "binfmt entry $name lacks the F flag: programs in the chroot would not find qemu" >&2; exit 1; }
done
End host

# Debian's qemu-user-static registers no i386 entry on amd64, whose kernel
# usually runs such programs itself; one built or booted without 32-bit
# support needs it all the same.
RegisterI386Qemu() {
    [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && return
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
        >/proc/sys/fs/binfmt_misc/register
}

# ---------------------------------------------------------------- chroot
# One runner at a time per chroot: apt and the build folders are shared.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9

Begin
if [ ! -e "$root/var/lib/brickfall-cross/base" ]; then
    Say "making a Debian 12 chroot in $root"
    "$src/checks/debian_chroot.sh" delete "$root"
    "$src/checks/debian_chroot.sh" create bookworm "$root" >/dev/null
    # The security suite publishes no s390x packages, and multiarch wants a
    # library at one version for all architectures: without that suite,
    # and with what came from it taken back to the release's versions.
    printf 'deb %s bookworm main\ndeb %s bookworm-updates main\n' "$mirror" "$mirror" >"$root/etc/apt/sources.list"
    printf 'Package: *\nPin: release o=Debian\nPin-Priority: 1001\n' >"$root/etc/apt/preferences.d/no-security"
    ChrootApt update >/dev/null
    ChrootApt dist-upgrade -y --allow-downgrades >/dev/null 2>&1
    mkdir -p "$root/var/lib/brickfall-cross"
    touch "$root/var/lib/brickfall-cross/base"
fi
End chroot

# ---------------------------------------------------------------- source
Begin
rm -rf "$root/src/brickfall"
mkdir -p "$root/src/brickfall" "$root/logs"
if [ "$worktree" = 1 ] && git -C "$src" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    # Tracked and new files as they are now; deleted ones are left out.
    (cd "$src" && git ls-files -z -co --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
        tar -xf - -C "$root/src/brickfall"
else
    copy_commit "$root/src/brickfall"
fi
End source

# The libraries come from the package's own build dependencies, so the
# check follows debian/control.
Begin
stamps=$root/var/lib/brickfall-cross
new=()
for arch in "${arches[@]}"; do
    [ -e "$stamps/$arch" ] || new+=("$arch")
done
if [ ${#new[@]} -gt 0 ] || [ ! -e "$stamps/tools" ]; then
    Say "installing the cross toolchains in the chroot: ${new[*]}"
    for arch in "${new[@]}"; do
        [ "$arch" = "$hostArch" ] || InChroot dpkg --add-architecture "$arch"
    done
    ChrootApt update >/dev/null
    cross=()
    for arch in "${new[@]}"; do
        [ "$arch" = "$hostArch" ] || cross+=("crossbuild-essential-$arch")
    done
    ChrootApt install -y build-essential cmake make debhelper dpkg-dev fakeroot "${cross[@]}" \
        >"$stamps/apt.log" 2>&1 || { tail -30 "$stamps/apt.log"; exit 1; }
    touch "$stamps/tools"
    for arch in "${new[@]}"; do touch "$stamps/$arch"; done
fi
for arch in "${arches[@]}"; do
    ChrootApt build-dep -y -a "$arch" /src/brickfall >"$stamps/build-dep-$arch.log" 2>&1 || {
        ChrootApt update >/dev/null
        ChrootApt build-dep -y -a "$arch" /src/brickfall >"$stamps/build-dep-$arch.log" 2>&1
    } || { tail -30 "$stamps/build-dep-$arch.log"; exit 1; }
done
End packages

# ------------------------------------------------------------- per arch
status=0
for arch in "${arches[@]}"; do
    triplet=$(InChroot dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    cpu=$(InChroot dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
    emulated=1
    if RunsNatively "$arch"; then
        emulated=0
        if [ "$arch" = i386 ] && [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ] &&
            ! chroot "$root" /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
            Say "$arch: this kernel runs no 32-bit x86 programs; qemu-i386 will"
            RegisterI386Qemu
        fi
        # A binfmt_misc entry comes before the kernel's own loader.
        [ "$arch" != i386 ] || ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null || emulated=1
    fi
    env=(SDL_VIDEODRIVER=dummy)
    leaveOut=""
    if [ "$emulated" = 1 ]; then
        env+=(BRICKFALL_UNDER_QEMU=1)
        [ "$quick" = 0 ] || leaveOut="-E '^(FullGame\.TheAutopilotClearsLevelOneAndSeesWellDone|Replay\.TheOffscreenStandInDrawsWhatTheScreenShows)\$'"
    fi
    build=/build/$arch
    result[$arch]=""

    Say "$arch: build ($triplet)"
    Begin
    rm -rf "$root$build"
    if InChroot cmake -S /src/brickfall -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$cpu" \
            -DCMAKE_CXX_COMPILER="$triplet-g++" -DPKG_CONFIG_EXECUTABLE="/usr/bin/$triplet-pkg-config" \
            >"$root/logs/$arch-build.log" 2>&1 &&
        InChroot cmake --build "$build" -j "$jobs" --target brickfall_tests brickfall_replay_tests autopilot \
            >>"$root/logs/$arch-build.log" 2>&1; then
        result[$arch]="build ok"
    else
        tail -30 "$root/logs/$arch-build.log"
        result[$arch]="BUILD FAILED"
        status=1
    fi
    End "$arch-build"
    [ "${result[$arch]}" = "build ok" ] || continue

    if [ "$suite" = 1 ]; then
        Say "$arch: suite"
        Begin
        if InChroot sh -c "cd $build && env ${env[*]} ctest -LE 'xvfb|replay|lint' $leaveOut -j $jobs --output-on-failure" \
                >"$root/logs/$arch-suite.log" 2>&1; then
            result[$arch]+=", suite ok"
        else
            sed -n '/tests passed/,$p' "$root/logs/$arch-suite.log"
            result[$arch]+=", SUITE FAILED"
            status=1
        fi
        summary=$(grep -E 'tests passed' "$root/logs/$arch-suite.log" || true)
        skipped=$(grep -c -- '\*\*\*Skipped' "$root/logs/$arch-suite.log" || true)
        result[$arch]+=" (${summary:-no summary}; $skipped skipped${leaveOut:+; quick})"
        End "$arch-suite"
    fi

    if [ "$replayLevels" != 0 ]; then
        Say "$arch: replay of $replayLevels levels"
        Begin
        # The test program itself rather than ctest: the replay's TIMEOUT
        # property (900 s) is made for native speed and wins over --timeout.
        filter=""
        [ -z "$leaveOut" ] || filter=--gtest_filter=-Replay.TheOffscreenStandInDrawsWhatTheScreenShows
        if InChroot sh -c "cd /src/brickfall && env ${env[*]} BRICKFALL_REPLAY_LEVELS=$replayLevels \
                $build/tests/brickfall_replay_tests $filter" \
                >"$root/logs/$arch-replay.log" 2>&1; then
            result[$arch]+=", replay ok"
        else
            grep -E -A6 'Failure|FAILED' "$root/logs/$arch-replay.log" | head -30 || true
            result[$arch]+=", REPLAY FAILED"
            status=1
        fi
        End "$arch-replay"
    fi

    if [ "$package" = 1 ]; then
        Say "$arch: package"
        Begin
        pkg=/pkg/$arch
        rm -rf "$root$pkg"
        mkdir -p "$root$pkg"
        cp -a "$root/src/brickfall" "$root$pkg/brickfall"
        # Debian's way for cross builds: no tests (nocheck), as the suite
        # already ran above.
        if InChroot sh -c "cd $pkg/brickfall && DEB_BUILD_OPTIONS='nocheck parallel=$jobs' \
                dpkg-buildpackage -a $arch --build-profiles=nocheck -us -uc -b" >"$root/logs/$arch-package.log" 2>&1; then
            debs=$(cd "$root$pkg" && printf '%s ' ./*.deb)
            result[$arch]+=", package ok ($debs)"
        else
            tail -30 "$root/logs/$arch-package.log"
            result[$arch]+=", PACKAGE FAILED"
            status=1
        fi
        End "$arch-package"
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
rm -f "$cpuFile"
exit "$status"
