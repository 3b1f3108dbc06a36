#!/usr/bin/env bash
# Runs shellcheck over every shell script in the repository: the files ending in
# .sh, and those without an ending whose first line names bash or sh
# (.ci/run, build.sh's kin, debian/tests/*). Fails on any finding.
#   checks/shell_check.sh
#   checks/shell_check.sh --help     this text
# Skipped (exit 77) where shellcheck is missing (Debian: shellcheck).
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
[ $# -eq 0 ] || usage_from_header 2
cd "$lib_root"

if ! command -v shellcheck >/dev/null 2>&1; then
    echo "shellcheck: not installed (apt-get install shellcheck)"
    exit 77
fi
scripts=()
while IFS= read -r -d '' f; do
    case ${f##*/} in
        *.sh) scripts+=("$f") ;;
        *.*) ;;
        *) if head -n 1 "$f" | grep -qE '^#!.*\b(ba)?sh\b'; then scripts+=("$f"); fi ;;
    esac
done < <(if git rev-parse --verify -q HEAD >/dev/null 2>&1; then
             git ls-files -z -co --exclude-standard
         else
             find . -path ./.git -prune -o -path './build*' -prune -o -type f -print0
         fi)
[ ${#scripts[@]} -gt 0 ] || { echo "shellcheck: no scripts found"; exit 1; }
shellcheck -x "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no findings ($(shellcheck --version | sed -n 's/^version: //p'))"
