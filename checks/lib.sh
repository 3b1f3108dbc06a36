# shellcheck shell=bash
# The steps the checks share. Sourced (bash), never run:
#   . "$(dirname "$0")/lib.sh"
#
#   usage_from_header [CODE]     print the calling script's header comment
#                                (line 2 up to the first line that is not a
#                                comment) and exit with CODE (default 2)
#   apt_run ARGS...              apt-get, non-interactive, through sudo when
#                                not root, waiting up to $apt_lock_timeout
#                                seconds for another apt's lock, retrying
#                                downloads
#   missing_packages PKG...      print those of PKG that are not installed
#   install_missing PKG...       apt-get update and install those of PKG that
#                                are missing; quiet, the log's tail on failure
#   copy_commit DEST             the committed tree (HEAD) into DEST; a tree
#                                without git is copied as it is, minus its
#                                build folders
#   build_package DIR            the binary package of the committed tree,
#                                built in DIR (without its test suite) after
#                                installing its Build-Depends; prints the
#                                .deb's path, the logs' tail on failure
#   serve_site LOG [DIR]         serve DIR (default build-web/site) on 127.0.0.1 with
#                                python3 -m http.server, logging to LOG; sets
#                                server_pid and port (fails when it has no
#                                port within 10 s); the caller stops it
#
# Nothing here exits on its own failure but usage_from_header: every caller
# says what a failure means in its own words.

# shellcheck disable=SC2034 # the checks read it
lib_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# One lock timeout for every apt call: the CI stages beside each other
# install at times, and ten minutes outlasts any one of them.
apt_lock_timeout=600

usage_from_header() {
    sed -n '2,/^[^#]/{/^[^#]/d;s/^# \{0,1\}//;p}' "$0" >&2
    exit "${1:-2}"
}

apt_run() {
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get \
        -o DPkg::Lock::Timeout="$apt_lock_timeout" -o Acquire::Retries=3 -q "$@"
}

missing_packages() {
    local p
    for p in "$@"; do
        # shellcheck disable=SC2016 # dpkg-query's own format, not the shell's
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

install_missing() {
    local missing log rc=0
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "installing: ${missing[*]}"
    log=$(mktemp)
    { apt_run update && apt_run install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1 || rc=$?
    [ "$rc" = 0 ] || tail -n 20 "$log" >&2
    rm -f "$log"
    return "$rc"
}

copy_commit() {
    local dest=$1
    mkdir -p "$dest"
    if git -C "$lib_root" rev-parse --verify -q HEAD >/dev/null 2>&1; then
        git -C "$lib_root" archive --format=tar HEAD | tar -x -C "$dest"
    else
        tar -C "$lib_root" --exclude='./build*' -cf - . | tar -x -C "$dest"
    fi
}

build_package() {
    local dir=$1
    copy_commit "$dir/src"
    apt_run build-dep -y "$dir/src" >"$dir/build-dep.log" 2>&1 ||
        { tail -20 "$dir/build-dep.log" >&2; return 1; }
    (cd "$dir/src" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b) >"$dir/build.log" 2>&1 ||
        { tail -40 "$dir/build.log" >&2; return 1; }
    ls "$dir"/brickfall_*.deb
}

serve_site() {
    local log=$1 dir=${2:-$lib_root/build-web/site} _
    python3 -u -m http.server --bind 127.0.0.1 0 -d "$dir" >"$log" 2>&1 &
    server_pid=$!
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$log" | sed -n 1p)
        [ -z "$port" ] || return 0
        sleep 0.1
    done
    return 1
}
