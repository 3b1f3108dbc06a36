#!/usr/bin/env bash
# The documents name only what exists: every name in backticks in a
# tracked *.md is a word of the code or the scripts, every path a file or
# folder of the tree (or one the build writes), and a list marked
# <!-- contract: target --> or <!-- contract: core --> is exactly what
# src/platform.h declares in that section (checks/lib/docs_names.py).
#   checks/docs_check.sh
#   checks/docs_check.sh --help     this text
# Needs python3; the tree's files are git's list where git can tell.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
[ $# -eq 0 ] || usage_from_header 2

if /usr/bin/python3 "$lib_root/checks/lib/docs_names.py" "$lib_root"; then
    echo "docs_check: every name and path in the documents exists; the contract lists match src/platform.h"
else
    echo "docs_check: the documents name what does not exist (above)"
    exit 1
fi
