#!/usr/bin/env bash
# Checks the package as the Debian archive would, on fresh minimal Debian 12
# and 13 systems (side by side), from a clean copy of the committed tree:
#  1. source package: `dpkg-buildpackage -S` of HEAD, and of the commit
#     before the newest changelog version (the previous version, for the
#     upgrade test);
#  2. clean build: in a fresh system with only the Build-Depends installed
#     (apt-get build-dep of the .dsc), as an ordinary user, from the .dsc
#     alone, with the package's own test suite; blhc on the build log and
#     hardening-check on the program;
#  3. reproducible: a second build as another user, in another folder, with
#     another time zone, locale, umask and clock (faketime; the suite left
#     out), the same SOURCE_DATE_EPOCH: the .debs must be identical
#     (diffoscope's report otherwise);
#  4. lintian --pedantic --info of the release's own lintian: nothing but
#     overridden tags;
#  5. autopkgtest (debian/tests) with its own runner and the unshare backend
#     against the built .deb;
#  6. piuparts: install, purge, and upgrade from the previous version.
# Every step is timed.
#   checks/archive_check.sh [options]
#     --suites "S..."   Debian releases (default: "bookworm trixie")
#     --cache           reuse systems cached by scripts/debian_chroot.sh (by
#                       default everything is downloaded, as on a new machine)
#     --out DIR         logs, reports and screenshots (default: a temporary
#                       folder, kept only when something fails)
#     --one-by-one      the releases one after the other, not side by side
#     -h, --help        this text
# Run as root. It gives root a range of subordinate ids in /etc/subuid and
# /etc/subgid when it has none (autopkgtest's unshare backend needs them).
# The systems live in a folder under /var/tmp and are deleted at the end.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root

suites="bookworm trixie"
cache=""
out=""
parallel=1
while [ $# -gt 0 ]; do
    case $1 in
        --suites) suites=$2; shift 2 ;;
        --cache) cache=${BRICKFALL_CHROOT_CACHE:-/var/cache/brickfall-chroots}; shift ;;
        --out) out=$2; shift 2 ;;
        --one-by-one) parallel=0; shift ;;
        -h | --help) usage_from_header 0 ;;
        *) usage_from_header 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "archive_check.sh: run as root" >&2; exit 1; }

started=$SECONDS
work=$(mktemp -d /var/tmp/brickfall-archive.XXXXXX)
# Without --cache the systems are still made once per release and kept as
# tarballs for this run: autopkgtest and piuparts start from them.
[ -n "$cache" ] || cache=$work/cache
keep_out=0
if [ -z "$out" ]; then
    out=$work/out
else
    keep_out=1
fi
mkdir -p "$out"
out=$(readlink -f "$out")
# shellcheck disable=SC2317 # called through a trap or timed
cleanup() {
    local dir
    beside_stop_all
    for dir in "$work"/sys-*; do
        [ ! -e "$dir" ] || "$chroot_tool" delete "$dir" || true
    done
    if [ "$keep_out" = 0 ] && [ -e "$work/failed" ]; then
        mkdir -p "/var/tmp/brickfall-archive-out.$$"
        cp -r "$out/." "/var/tmp/brickfall-archive-out.$$/"
        echo "logs kept in /var/tmp/brickfall-archive-out.$$"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# ---------------------------------------------------------------- host
# shellcheck disable=SC2317 # called through a trap or timed
host_tools() {
    install_missing debootstrap debian-archive-keyring autopkgtest piuparts uidmap \
        devscripts blhc dpkg-dev debhelper fakeroot diffoscope-minimal git || return 1
    if ! grep -q '^root:' /etc/subuid 2>/dev/null || ! grep -q '^root:' /etc/subgid 2>/dev/null; then
        usermod --add-subuids 1000000-1065535 --add-subgids 1000000-1065535 root
        echo "gave root the subordinate ids 1000000-1065535"
    fi
}

# ---------------------------------------------------------------- sources
# The source package of the committed tree into $work/new, and of the
# commit before the newest changelog version into $work/old.
# shellcheck disable=SC2317 # called through a trap or timed
sources() {
    local first old_commit old_version version previous
    copy_commit "$work/new/brickfall"
    version=$(new_version)
    previous=$(new_version -o 1 -c 1)
    (cd "$work/new/brickfall" && dpkg-buildpackage -S -us -uc -d) >"$out/source.log" 2>&1 ||
        { tail -20 "$out/source.log"; return 1; }
    echo "brickfall_$version.dsc: $(grep -c '' "$work/new/brickfall_$version.dsc") lines, $(stat -c %s "$work/new/brickfall_$version.tar.xz") bytes of source"
    # The first commit whose changelog names this version made the bump.
    first=$(git -C "$root" log --reverse --format=%H -- debian/changelog | while read -r c; do
        if [ "$(git -C "$root" show "$c:debian/changelog" | dpkg-parsechangelog -l- -S Version)" = "$version" ]; then
            echo "$c"
            break
        fi
    done)
    [ -n "$first" ] || { echo "no commit brings $version into debian/changelog (a shallow clone?)"; return 1; }
    old_commit=$(git -C "$root" rev-parse --short "$first^")
    mkdir -p "$work/old/brickfall"
    git -C "$root" archive --format=tar "$old_commit" | tar -x -C "$work/old/brickfall"
    old_version=$(dpkg-parsechangelog -l "$work/old/brickfall/debian/changelog" -S Version)
    [ "$old_version" = "$previous" ] ||
        { echo "$old_commit is $old_version, not the previous version $previous"; return 1; }
    (cd "$work/old/brickfall" && dpkg-buildpackage -S -us -uc -d) >"$out/source-old.log" 2>&1 ||
        { tail -20 "$out/source-old.log"; return 1; }
    echo "previous version $previous from commit $old_commit"
}

# The version in the committed tree's debian/changelog (the one before it
# with -o 1 -c 1).
new_version() {
    dpkg-parsechangelog -l "$work/new/brickfall/debian/changelog" "$@" -S Version
}

# ---------------------------------------------------------------- one release
# Each step runs in a bash of its own (run_step) and sets nothing for the
# others: what one leaves for the next lies in the release's system or in
# its folder under $out.

# shellcheck disable=SC2317 # called through a trap or timed
build_step() {
    local sys=$work/sys-$1 so=$out/$1
    mkdir -p "$sys/build/a" "$sys/build/old"
    cp "$work/new/brickfall_$version.dsc" "$work/new/brickfall_$version.tar.xz" "$sys/build/a/"
    cp "$work/old/brickfall_$previous.dsc" "$work/old/brickfall_$previous.tar.xz" "$sys/build/old/"
    in_debian --user root "$sys" "cd /build/a && apt-get -q update && apt-get -q -y build-dep ./brickfall_$version.dsc &&
        useradd -m builder && useradd -m other && chown -R builder: /build/a /build/old" \
        >"$so/build-dep.log" 2>&1 || { tail -20 "$so/build-dep.log"; return 1; }
    echo "build dependencies: $(grep -c '^Setting up' "$so/build-dep.log") packages"
    # As the build daemons do: an ordinary user, the source from the .dsc.
    in_debian --user builder "$sys" "cd /build/a && dpkg-source -x brickfall_$version.dsc brickfall-$version >/dev/null &&
        cd brickfall-$version && DEB_BUILD_OPTIONS=parallel=2 dpkg-buildpackage -us -uc" \
        >"$so/build.log" 2>&1 || { tail -40 "$so/build.log"; return 1; }
    grep -E 'tests passed|tests failed' "$so/build.log"
    cp "$sys/build/a/"*.deb "$sys/build/a/"*.changes "$sys/build/a/"*.buildinfo "$so/"
}

# shellcheck disable=SC2317 # called through a trap or timed
hardening_step() {
    local so=$out/$1 rc=0
    echo "\$ blhc --bindnow build.log"
    blhc --bindnow "$so/build.log" || rc=1
    rm -rf "$so/unpacked"
    dpkg-deb -x "$so/brickfall_${version}_$arch.deb" "$so/unpacked"
    # Control-flow protection is compiled in (endbr64), but the program
    # cannot be marked for it: Debian's own start files (crt1.o) carry no
    # IBT/SHSTK property, so no program of Debian 12 or 13 has it.
    echo "\$ hardening-check --nocfprotection /usr/lib/games/brickfall/brickfall"
    hardening-check --nocfprotection "$so/unpacked/usr/lib/games/brickfall/brickfall" || rc=1
    rm -rf "$so/unpacked"
    return "$rc"
}

# The second build differs from the first in everything but the source and
# SOURCE_DATE_EPOCH (taken from debian/changelog by dpkg-buildpackage).
# shellcheck disable=SC2317 # called through a trap or timed
reproducible_step() {
    local sys=$work/sys-$1 so=$out/$1 d f rc=0
    in_debian --user root "$sys" "cd / && apt-get -q -y install --no-install-recommends faketime >/dev/null"
    d=/build/other/deeper/path
    mkdir -p "$sys$d"
    cp "$work/new/brickfall_$version.dsc" "$work/new/brickfall_$version.tar.xz" "$sys$d/"
    in_debian --user root "$sys" "cd / && chown -R other: /build/other"
    in_debian --user other "$sys" "cd $d && umask 0002 && dpkg-source -x brickfall_$version.dsc src >/dev/null && cd src &&
        TZ=Etc/GMT-14 LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 DEB_BUILD_OPTIONS='nocheck parallel=1' \
        faketime -f +398d dpkg-buildpackage -us -uc -b" >"$so/build2.log" 2>&1 ||
        { tail -40 "$so/build2.log"; return 1; }
    for f in "$sys/build/a/"*.deb; do
        f=$(basename "$f")
        if cmp -s "$sys/build/a/$f" "$sys$d/$f"; then
            echo "identical: $f ($(sha256sum <"$sys/build/a/$f" | cut -c1-16))"
        else
            echo "DIFFERENT: $f (diffoscope report: $so/diffoscope-$f.txt)"
            diffoscope --text "$so/diffoscope-$f.txt" "$sys/build/a/$f" "$sys$d/$f" >/dev/null 2>&1 || true
            head -40 "$so/diffoscope-$f.txt"
            rc=1
        fi
    done
    return "$rc"
}

# shellcheck disable=SC2317 # called through a trap or timed
old_build_step() {
    local sys=$work/sys-$1 so=$out/$1
    in_debian --user builder "$sys" "cd /build/old && dpkg-source -x brickfall_$previous.dsc src >/dev/null && cd src &&
        DEB_BUILD_OPTIONS='nocheck parallel=2' dpkg-buildpackage -us -uc -b" >"$so/build-old.log" 2>&1 ||
        { tail -30 "$so/build-old.log"; return 1; }
    mkdir -p "$so/old-repo"
    cp "$sys/build/old/brickfall_${previous}_$arch.deb" "$so/old-repo/"
    (cd "$so/old-repo" && dpkg-scanpackages . >Packages 2>/dev/null)
    echo "brickfall_${previous}_$arch.deb built for the upgrade test"
}

# shellcheck disable=SC2317 # called through a trap or timed
lintian_step() {
    local sys=$work/sys-$1 so=$out/$1 rc=0
    in_debian --user root "$sys" "cd / && apt-get -q -y install --no-install-recommends lintian >/dev/null"
    in_debian --user builder "$sys" "cd /build/a && lintian --version && lintian --pedantic --info --show-overrides \
        brickfall_${version}_$arch.changes" >"$so/lintian.txt" 2>&1 || rc=1
    cat "$so/lintian.txt"
    # Overridden tags show as O:. The one override is for Debian 12's
    # lintian; a lintian that knows the newer Policy calls it unused.
    if grep -E '^[EWIPX]: ' "$so/lintian.txt" |
        grep -vE '^I: brickfall source: unused-override newer-standards-version'; then
        echo "lintian has the tags above"
        rc=1
    fi
    return "$rc"
}

# shellcheck disable=SC2317 # called through a trap or timed
autopkgtest_step() {
    local suite=$1 so=$out/$1 rc=0
    autopkgtest -o "$so/autopkgtest" "$so/brickfall_${version}_$arch.deb" \
        "$work/new/brickfall_$version.dsc" -- unshare -t "$cache/$suite-minbase-$arch.tar.gz" \
        >"$so/autopkgtest.log" 2>&1 || rc=$?
    # What each test saw, then autopkgtest's own summary, once.
    grep -E -A1 '^(bat at|menu:|after Enter|exit code)' "$so/autopkgtest.log" | grep -v '^--$' || true
    cat "$so/autopkgtest/summary" 2>/dev/null || true
    [ "$rc" = 0 ] || tail -30 "$so/autopkgtest.log"
    return "$rc"
}

# shellcheck disable=SC2317 # called through a trap or timed
piuparts_step() {
    local suite=$1 so=$out/$1 rc=0
    piuparts -d "$suite" -m "${BRICKFALL_MIRROR:-http://deb.debian.org/debian}" \
        -b "$cache/$suite-minbase-$arch.tar.gz" \
        --bindmount="$so/old-repo" --extra-repo="deb [trusted=yes] file://$so/old-repo ./" \
        -l "$so/piuparts.log" "$so/brickfall_${version}_$arch.deb" >/dev/null 2>&1 || rc=$?
    grep -E 'INFO: (PASS|FAIL)|upgraded, |Get:.* brickfall (amd64 )?[0-9]' "$so/piuparts.log" | sed 's/^[0-9ms.]* //' || true
    [ "$rc" = 0 ] || tail -30 "$so/piuparts.log"
    return "$rc"
}

# One release, from its system to piuparts; a job of its own (beside_start),
# so a failed command anywhere in it ends it. Its steps' times go to
# times.txt in its folder, however it ends.
# shellcheck disable=SC2317 # a job, started by beside_start
check_suite() {
    local step
    suite=$1
    mkdir -p "$out/$suite"
    trap save_suite_times EXIT
    run_step "$suite: system" env BRICKFALL_CHROOT_CACHE="$cache" \
        "$chroot_tool" create "$suite" "$work/sys-$suite"
    for step in build hardening reproducible old_build lintian autopkgtest piuparts; do
        run_step "$suite: $step" "${step}_step" "$suite"
    done
    "$chroot_tool" delete "$work/sys-$suite"
    echo "PASS: $suite"
}

# shellcheck disable=SC2317 # run by the trap
save_suite_times() {
    printf '%s\n' "${step_times[@]}" | grep "^$suite: " >"$out/$suite/times.txt" || true
}

arch=$(dpkg --print-architecture)
run_step "host tools" host_tools || exit 1
run_step "source packages" sources || { touch "$work/failed"; exit 1; }
version=$(new_version)
previous=$(new_version -o 1 -c 1)

# The next release's result: its output, its status and its steps' times.
rc=0
report_next() {
    beside_wait_next || return 1
    [ "$beside_rc" = 0 ] || rc=1
    cat "$beside_log"
    [ ! -f "$out/$beside_name/times.txt" ] ||
        mapfile -t -O "${#step_times[@]}" step_times <"$out/$beside_name/times.txt"
}
for suite in $suites; do
    beside_start "$suite" "$work/$suite.log" check_suite "$suite"
    # One by one: each release waits for the one before.
    [ "$parallel" = 1 ] || report_next
done
while report_next; do :; done
[ "$rc" = 0 ] || touch "$work/failed"
echo
echo "== times"
printf '  %s\n' "${step_times[@]}"
echo "logs and reports: $out$([ "$keep_out" = 1 ] || echo " (deleted at the end)")"
if [ "$rc" = 0 ]; then
    echo "PASS: brickfall $version as the archive takes it, on $suites, in $((SECONDS - started)) s"
else
    echo "FAIL: see above"
fi
exit "$rc"
