#!/usr/bin/env bash
# Checks that Brickfall installs and starts like any desktop game, twice:
#  1. the Debian package: built from a clean copy of the committed tree
#     (HEAD), checked by desktop-file-validate, appstreamcli, mandoc and
#     lintian, installed with apt-get, started as `brickfall` from / under
#     Xvfb, quit with Escape (exit code 0), purged, and nothing of it left;
#  2. `cmake --install` into a fresh staging prefix: started from another
#     folder (and through a symbolic link), quit with Escape, and removing
#     the staging folder removes everything that was installed.
#   checks/package_check.sh [--keep-deb DIR]    (DIR: keep a copy of the .deb there)
#   checks/package_check.sh --help              this text
# Run as root (or with sudo at hand): it installs what it needs with apt-get
# and installs and purges the package. Nothing is written into the work
# tree; everything happens in a temporary folder.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
keep_deb=""
while [ $# -gt 0 ]; do
    case $1 in
        --keep-deb) [ $# -ge 2 ] || usage_from_header 2; keep_deb=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
        -h | --help) usage_from_header 0 ;;
        *) usage_from_header 2 ;;
    esac
done
# shellcheck source=../scripts/xvfb_lib.sh
. "$root/scripts/xvfb_lib.sh"

started=$(date +%s)
ok() { echo "ok: $*"; }
fail() {
    echo "FAIL: $*"
    echo "(work folder kept: $work)"
    keep=1
    exit 1
}


work=$(mktemp -d)
keep=0
stage=""
cleanup() {
    xvfb_cleanup
    [ -z "$stage" ] || rm -rf "$stage"
    [ "$keep" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------- tools
step_begin "tools"
tools=(build-essential debhelper dpkg-dev fakeroot lintian desktop-file-utils
       appstream mandoc man-db xvfb xdotool x11-apps x11-utils imagemagick git)
install_missing "${tools[@]}" || fail "could not install the tools"
xvfb_need_tools xdpyinfo || fail "tools missing"
ok "tools installed"

# ---------------------------------------------------------------- sources
step_begin "clean copy of the committed tree"
commit=$(git -C "$root" rev-parse --short HEAD)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "note: the work tree has uncommitted changes; they are not part of this check"
fi
src=$work/brickfall
copy_commit "$src"
# debian/changelog is the version's one home; the build reads it there,
# and the program's --version is checked against it below.
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
echo "commit $commit, debian/changelog $version"
[ -n "$version" ] || fail "no version in debian/changelog"
ok "version $version"

# ---------------------------------------------------------------- package
step_begin "build dependencies (apt-get build-dep)"
apt_run build-dep -y "$src" >"$work/apt-build-dep.log" 2>&1 ||
    { tail -20 "$work/apt-build-dep.log"; fail "could not install the build dependencies"; }
ok "build dependencies installed"

step_begin "dpkg-buildpackage -us -uc -b (builds and runs the suite headless)"
t0=$(date +%s)
(cd "$src" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
    { tail -60 "$work/build.log"; fail "the package did not build (log: $work/build.log)"; }
grep -E "tests passed|tests failed" "$work/build.log" || true
arch=$(dpkg --print-architecture)
deb=$work/brickfall_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $deb"
ok "$(basename "$deb"): $(stat -c %s "$deb") bytes, built in $(($(date +%s) - t0)) s"
[ -z "$keep_deb" ] || { cp "$deb" "$keep_deb/"; echo "copied to $keep_deb"; }
# Compiler, CMake and dpkg tool warnings; what the tests print is their own.
build_warnings='(\.(c|cc|cpp|h|hpp):[0-9]+:([0-9]+:)? warning:|^CMake Warning|^dpkg-[a-z]+: warning:)'
if grep -qE "$build_warnings" "$work/build.log"; then
    grep -E "$build_warnings" "$work/build.log" | sort -u | head -20
    echo "note: the build printed warnings (above)"
else
    ok "no compiler, CMake or dpkg warnings in the build"
fi

step_begin "contents (dpkg-deb -c)"
dpkg-deb -c "$deb" | awk '{ print $6 ($7 != "" ? " " $7 " " $8 : "") }'
dpkg-deb -f "$deb" Depends
for unwanted in brickfall_tests brickfall_replay_tests autopilot shoot_frames blit_bench soak; do
    if dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -q "/$unwanted\$"; then
        fail "the package carries $unwanted"
    fi
done
ok "no tests or tools in the package"

step_begin "the program's version"
unpacked_version=$work/unpacked-version
dpkg-deb -x "$deb" "$unpacked_version"
said=$("$unpacked_version/usr/lib/games/brickfall/brickfall" --version </dev/null 2>&1 | head -n 1)
rm -rf "$unpacked_version"
echo "brickfall --version: $said"
[ "$said" = "brickfall $version" ] || fail "--version does not say brickfall $version"
ok "--version says $version"

step_begin "validators"
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop=$unpacked/usr/share/applications/brickfall.desktop
metainfo=$unpacked/usr/share/metainfo/org.brickfall.brickfall.metainfo.xml
manpage=$unpacked/usr/share/man/man6/brickfall.6.gz
for f in "$desktop" "$metainfo" "$manpage" "$unpacked/usr/games/brickfall" \
         "$unpacked/usr/lib/games/brickfall/brickfall" \
         "$unpacked/usr/share/games/brickfall/GFX/MAILA.png"; do
    [ -e "$f" ] || fail "missing ${f#"$unpacked"}"
done
for size in 16 32 48 64 128 256; do
    [ -f "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/brickfall.png" ] ||
        fail "missing the ${size}x${size} icon"
done
echo "\$ desktop-file-validate brickfall.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
ok "desktop entry"
echo "\$ appstreamcli validate --pedantic --no-net org.brickfall.brickfall.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt"; fail "appstreamcli validate"; }
cat "$work/appstream.txt"
# Even the pedantic hints count: none is expected.
! grep -qE '^[EWIP]: ' "$work/appstream.txt" || fail "appstreamcli has remarks"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
ok "metainfo"
echo "\$ mandoc -T lint -W warning brickfall.6.gz"
mandoc -T lint -W warning "$manpage" || fail "mandoc lint"
header=$(MANWIDTH=80 man -l "$manpage" 2>/dev/null | head -n 1)
echo "man: $header"
case $header in *BSD*) fail "the manual page claims to be BSD's" ;; esac
case $header in *"Games Manual"*) ;; *) fail "the manual page is not in the Games Manual" ;; esac
ok "manual page"

step_begin "lintian"
lintian_out=$work/lintian.txt
# Info and pedantic tags are shown too; only errors and warnings fail.
lintian --display-info --pedantic "$deb" >"$lintian_out" 2>&1 || true
cat "$lintian_out"
if grep -qE "^[EW]: " "$lintian_out"; then
    fail "lintian reports errors or warnings"
fi
ok "lintian: no errors, no warnings"

# ---------------------------------------------------------------- install
export PATH="$PATH:/usr/local/games:/usr/games"   # as in a player's session
step_begin "apt-get install the package"
if dpkg-query -W -f='${Status}' brickfall 2>/dev/null | grep -q "install ok installed"; then
    echo "an earlier brickfall is installed: purging it first"
    apt_run purge -y brickfall >/dev/null
fi
apt_run install -y "$deb" >"$work/apt-install.log" 2>&1 ||
    { tail -20 "$work/apt-install.log"; fail "apt-get install"; }
dpkg -L brickfall >"$work/files.txt"
echo "$(grep -c "" "$work/files.txt") paths installed"
command -v brickfall >/dev/null || fail "brickfall is not on the PATH"
ok "installed: $(command -v brickfall)"

# Starts the game with "$@" from folder $1, finds its window, quits with
# Escape from the menu and expects exit code 0.
play_and_quit() {
    xvfb_start || fail "no X server"
    game_start "$@"
    game_find_window || fail "the game's window did not appear"
    game_quit_from_menu || fail "Escape in the menu did not quit with 0"
    xvfb_cleanup
}

step_begin "start brickfall from / under Xvfb, Escape"
play_and_quit / brickfall
ok "window found, exit code 0"

step_begin "apt-get purge brickfall"
apt_run purge -y brickfall >"$work/apt-purge.log" 2>&1 ||
    { tail -20 "$work/apt-purge.log"; fail "apt-get purge"; }
left=()
while IFS= read -r path || [ -n "$path" ]; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # Folders shared with the system stay; the game's own must go.
        case $path in *brickfall*) left+=("$path") ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$work/files.txt"
[ ${#left[@]} -eq 0 ] || { printf '  %s\n' "${left[@]}"; fail "the purge left these behind"; }
! command -v brickfall >/dev/null || fail "brickfall is still on the PATH"
ok "nothing left of the package"

# ---------------------------------------------------------------- staging
step_begin "cmake --install into a staging prefix"
src2=$work/staging-src
copy_commit "$src2"
t0=$(date +%s)
cmake -S "$src2" -B "$work/staging-build" -DBRICKFALL_TESTS=OFF -DBRICKFALL_TOOLS=OFF \
    >"$work/staging.log" 2>&1 || { tail -20 "$work/staging.log"; fail "cmake configure"; }
cmake --build "$work/staging-build" -j "$(nproc)" >>"$work/staging.log" 2>&1 ||
    { tail -20 "$work/staging.log"; fail "cmake build"; }
stage=$(mktemp -d)
cmake --install "$work/staging-build" --prefix "$stage" >>"$work/staging.log" 2>&1 ||
    { tail -20 "$work/staging.log"; fail "cmake --install"; }
manifest=$work/staging-build/install_manifest.txt
echo "$(grep -c "" "$manifest") files installed under the staging prefix in $(($(date +%s) - t0)) s:"
(cd "$stage" && find . -type f | sort | sed 's|^\./|  |')
# (install_manifest.txt has no newline after its last line.)
while IFS= read -r path || [ -n "$path" ]; do
    case $path in "$stage"/*) ;; *) fail "installed outside the prefix: $path" ;; esac
done <"$manifest"
for f in games/brickfall lib/games/brickfall/brickfall share/games/brickfall/GFX/MAILA.png \
         share/applications/brickfall.desktop share/metainfo/org.brickfall.brickfall.metainfo.xml \
         share/man/man6/brickfall.6 share/icons/hicolor/16x16/apps/brickfall.png; do
    [ -e "$stage/$f" ] || fail "missing $f under the prefix"
done
ok "everything under the prefix, in the games layout"

step_begin "start the staged brickfall from another folder under Xvfb, Escape"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere/bin"
play_and_quit "$elsewhere" "$stage/games/brickfall"
ok "window found, exit code 0"

step_begin "start it through a symbolic link, Escape"
ln -s "$stage/games/brickfall" "$elsewhere/bin/brickfall"
play_and_quit / "$elsewhere/bin/brickfall"
ok "window found, exit code 0"

step_begin "remove the staging folder"
rm -rf "$stage"
while IFS= read -r path || [ -n "$path" ]; do
    [ ! -e "$path" ] || fail "still there: $path"
done <"$manifest"
stage=""
ok "nothing left of the staging install"

step_end
echo
echo "PASS: package and staging install checked in $(($(date +%s) - started)) s"
