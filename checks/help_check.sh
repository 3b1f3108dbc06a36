#!/usr/bin/env bash
# Every entry point of checks/ (checks/*_check.sh) answers as GNU tools do:
# --help prints its usage, naming itself as checks/NAME, on standard output
# with nothing on standard error and exit code 0; an unknown option prints
# the usage on standard error, nothing on standard output, and exits with 2.
# Each answer must come within 20 s: one that does not is a check that
# started its work instead of answering.
#   checks/help_check.sh
#   checks/help_check.sh --help     this text
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
[ $# -eq 0 ] || usage_from_header 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
count=0
fail() {
    echo "FAIL $name: $*"
    failures=$((failures + 1))
}
for script in "$lib_root"/checks/*_check.sh; do
    name=$(basename "$script")
    count=$((count + 1))
    rc=0
    timeout 20 "$script" --help </dev/null >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" = 0 ] || fail "--help exits with $rc, not 0"
    [ -s "$work/out" ] || fail "--help prints nothing on standard output"
    [ ! -s "$work/err" ] || fail "--help writes on standard error: $(head -n 3 "$work/err")"
    grep -q "checks/$name" "$work/out" || fail "--help does not name checks/$name"
    rc=0
    timeout 20 "$script" --no-such-option </dev/null >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" = 2 ] || fail "an unknown option exits with $rc, not 2"
    [ ! -s "$work/out" ] || fail "an unknown option prints on standard output: $(head -n 3 "$work/out")"
    grep -q "checks/$name" "$work/err" || fail "an unknown option does not show the usage on standard error"
done
[ "$count" -gt 0 ] || { echo "FAIL: no checks/*_check.sh found"; exit 1; }
[ "$failures" = 0 ] || { echo "FAIL: $failures finding(s) over $count entry points"; exit 1; }
echo "help_check: all $count entry points answer --help and refuse an unknown option"
