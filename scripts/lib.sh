# shellcheck shell=bash
# The steps that build.sh, .ci/run, the checks and the tools share.
# Sourced (bash), never run:
#   . "$(dirname "$0")/../scripts/lib.sh"   (from checks/ or tools/)
#
#   lib_root                     the repository's root
#   chroot_tool                  scripts/debian_chroot.sh
#   web_cache                    the web build's cache, outside the tree:
#                                $BRICKFALL_WEB_CACHE, else brickfall-web in
#                                $XDG_CACHE_HOME (default ~/.cache)
#   sanitizer_env                export the sanitizers' options of
#                                scripts/sanitizers.env
#   usage_from_header [CODE]     print the calling script's header comment
#                                (line 2 up to the first line that is not a
#                                comment) and exit with CODE (default 2):
#                                on standard output for 0 (--help), on
#                                standard error otherwise (a wrong argument)
#   usage_on_help ARGS...        with -h or --help among ARGS (before any
#                                --): usage_from_header 0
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
#   serve_site LOG [DIR [HOST]]  serve DIR (default build-web/site) on
#                                127.0.0.1 with python3 -m http.server, or
#                                with node running the script HOST (which
#                                takes DIR and prints its port), logging to
#                                LOG; sets server_pid and port (fails when it
#                                has no port within 10 s); the caller stops it
#   in_debian [--user U] DIR CMD...
#                                run CMD inside the Debian system in DIR
#                                (made by $chroot_tool, which mounts /proc,
#                                /sys and /dev for it and unmounts them
#                                after); with --user, CMD is one command line
#                                that U's login shell runs
#
# Steps and jobs. Bash switches set -e off for everything a function runs
# when the call stands before || or && or in an if, subshells included, so
# a failed command inside would go unnoticed. These run their command in a
# bash of its own instead, with `set -euo pipefail` in force whatever way
# they are called; the caller's functions and its variables with lower-case
# names go with it (the environment carries the rest), and what the command
# sets there stays there.
#   errexit_run CMD...           run CMD (a command or one of the caller's
#                                functions) that way; its exit status
#   run_step NAME CMD...         a timed step: "=== NAME", CMD through
#                                errexit_run, then "=== NAME: done in N s"
#                                or "=== NAME: FAILED (exit N) after N s";
#                                its time goes into step_times, its status is
#                                returned, and a step that a Ctrl+C ended
#                                (exit 130) ends the caller. With step_log set,
#                                CMD's output goes into that file (the
#                                headers too) and its last 60 lines are shown
#                                on failure
#   step_begin NAME              the same look and times for a script that
#                                runs its steps in line, at its top level
#                                (where set -e holds): ends the step begun
#                                before, as step_end does, and prints
#                                "=== NAME"
#   step_end                     "=== NAME: done in N s" for the step begun
#                                last, its time into step_times
#   beside_start NAME LOG CMD... start CMD through errexit_run in the
#                                background, side by side with the caller and
#                                the other jobs, in a session of its own
#                                (setsid: stopping its process group stops
#                                all it started), standard input from
#                                /dev/null, its output into LOG. Being in
#                                sessions of their own, the jobs outlive a
#                                caller that is stopped unless its EXIT trap
#                                calls beside_stop_all (and INT and TERM are
#                                trapped to exit, so that the trap runs)
#   beside_wait_next             wait for the next job in the order they
#                                were started; sets beside_name, beside_log,
#                                beside_rc (its exit status) and beside_took
#                                (its seconds, or ? when it was killed);
#                                fails when every job has been waited for
#   beside_stop_all              stop every job not yet waited for (by its
#                                process group) and reap it; for EXIT traps
#
# Nothing here exits on its own failure but usage_from_header and a step
# ended by Ctrl+C: every caller says what a failure means in its own words.

# shellcheck disable=SC2034 # the checks read it
lib_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The tool that makes, enters and deletes the fresh Debian systems.
chroot_tool=$lib_root/scripts/debian_chroot.sh
# shellcheck disable=SC2034 # read by the web build and its checks
web_cache=${BRICKFALL_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-}/.cache}/brickfall-web}

# One lock timeout for every apt call: the CI stages beside each other
# install at times, and ten minutes outlasts any one of them.
apt_lock_timeout=600

usage_from_header() {
    local code=${1:-2}
    if [ "$code" = 0 ]; then
        sed -n '2,/^[^#]/{/^[^#]/d;s/^# \{0,1\}//;p}' "$0"
    else
        sed -n '2,/^[^#]/{/^[^#]/d;s/^# \{0,1\}//;p}' "$0" >&2
    fi
    exit "$code"
}

usage_on_help() {
    local arg
    for arg in "$@"; do
        case $arg in
            -h | --help) usage_from_header 0 ;;
            --) return 0 ;;
        esac
    done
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
    if [ -n "${3:-}" ]; then
        node "$3" "$dir" >"$log" 2>&1 &
    else
        python3 -u -m http.server --bind 127.0.0.1 0 -d "$dir" >"$log" 2>&1 &
    fi
    server_pid=$!
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$log" | sed -n 1p)
        [ -z "$port" ] || return 0
        sleep 0.1
    done
    return 1
}

# The file holds NAME=VALUE lines that may name $sanitizers_dir, the folder
# the suppressions lie in; tests/CMakeLists.txt reads the same lines.
sanitizer_env() {
    local sanitizers_dir=$lib_root/scripts
    set -a
    # shellcheck source=sanitizers.env
    . "$sanitizers_dir/sanitizers.env"
    set +a
}

in_debian() {
    local user=""
    if [ "${1:-}" = --user ]; then
        user=$2
        shift 2
    fi
    local dir=$1
    shift
    if [ -n "$user" ]; then
        "$chroot_tool" run "$dir" su -s /bin/bash -l "$user" -c "$*"
    else
        "$chroot_tool" run "$dir" "$@"
    fi
}

# ---------------------------------------------------------------- steps

# The caller's functions and lower-case variables, as bash code.
job_definitions() {
    local names
    declare -f
    mapfile -t names < <(compgen -v | grep -E '^[a-z][A-Za-z0-9_]*$')
    [ ${#names[@]} -eq 0 ] || declare -p "${names[@]}"
}

# shellcheck disable=SC2016 # expanded by the job's own shell
job_prelude='. "$1"
shift
set -euo pipefail
"$@"'

errexit_run() {
    "$BASH" -c "$job_prelude" "$0" <(job_definitions) "$@"
}

step_times=()
step_log=""

step_say() {
    if [ -n "$step_log" ]; then
        echo "$1" | tee -a "$step_log"
    else
        echo "$1"
    fi
}

run_step() {
    local name=$1 start=$SECONDS rc=0
    shift
    step_say "=== $name"
    if [ -n "$step_log" ]; then
        errexit_run "$@" >>"$step_log" 2>&1 || rc=$?
    else
        errexit_run "$@" || rc=$?
    fi
    step_times+=("$name: $((SECONDS - start)) s")
    # A step that a Ctrl+C ended often exits 130 rather than by the signal,
    # and bash then lets the signal pass; the run ends here all the same.
    [ "$rc" != 130 ] || exit 130
    if [ "$rc" = 0 ]; then
        step_say "=== $name: done in $((SECONDS - start)) s"
    else
        [ -z "$step_log" ] || tail -n 60 "$step_log"
        step_say "=== $name: FAILED (exit $rc) after $((SECONDS - start)) s"
    fi
    return "$rc"
}

step_open=""
step_open_since=0

step_begin() {
    step_end
    step_open=$1
    step_open_since=$SECONDS
    echo
    step_say "=== $step_open"
}

step_end() {
    [ -n "$step_open" ] || return 0
    step_times+=("$step_open: $((SECONDS - step_open_since)) s")
    step_say "=== $step_open: done in $((SECONDS - step_open_since)) s"
    step_open=""
}

# ---------------------------------------------------------------- jobs

beside_names=()
beside_logs=()
beside_pids=()
beside_next=0

beside_start() {
    local name=$1 log=$2
    shift 2
    rm -f "$log.took"
    # The outer shell only times the job, which runs in a bash of its own
    # (errexit_run's), so its status needs no || there.
    # shellcheck disable=SC2016 # expanded by the job's own shell
    setsid --wait "$BASH" -c '
        took=$1
        shift
        "$@"
        rc=$?
        echo "$SECONDS" >"$took"
        exit "$rc"' beside "$log.took" \
        "$BASH" -c "$job_prelude" "$0" <(job_definitions) "$@" >"$log" 2>&1 </dev/null &
    beside_names+=("$name")
    beside_logs+=("$log")
    beside_pids+=($!)
}

beside_wait_next() {
    [ "$beside_next" -lt ${#beside_pids[@]} ] || return 1
    local i=$beside_next
    beside_next=$((i + 1))
    beside_name=${beside_names[$i]}
    beside_log=${beside_logs[$i]}
    beside_rc=0
    wait "${beside_pids[$i]}" || beside_rc=$?
    beside_took=$(cat "$beside_log.took" 2>/dev/null || echo "?")
    rm -f "$beside_log.took"
}

beside_stop_all() {
    local i pid
    for ((i = beside_next; i < ${#beside_pids[@]}; i++)); do
        pid=${beside_pids[$i]}
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
    for ((i = beside_next; i < ${#beside_pids[@]}; i++)); do
        wait "${beside_pids[$i]}" 2>/dev/null || true
    done
    beside_next=${#beside_pids[@]}
}
