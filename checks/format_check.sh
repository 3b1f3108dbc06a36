#!/usr/bin/env bash
# Fails when a C++ source or header is not laid out as .clang-format says.
# Checks the tracked files in a git checkout, else everything under src/,
# tests/ and tools/; or only the files named on the command line.
# Fix a file with: clang-format-14 -i FILE
#   checks/format_check.sh [FILE...]
#   checks/format_check.sh --help      this text
#
# The layout was fitted to clang-format 14 (Debian 12's), and other versions
# wrap some lines differently, so only a 14 is asked: CLANG_FORMAT if set,
# else clang-format-14, else clang-format. Without one the check is skipped
# with exit code 77 (CTest's SKIP_RETURN_CODE for it), not failed.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
for f in "$@"; do
    case $f in -*) usage_from_header 2 ;; esac
done
cd "$lib_root"

fitted=14
format=""
seen=()
for candidate in ${CLANG_FORMAT:-clang-format-$fitted clang-format}; do
    command -v "$candidate" >/dev/null 2>&1 || continue
    version=$("$candidate" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p' | head -n 1)
    seen+=("$candidate ${version:-?}")
    if [ "$version" = "$fitted" ]; then
        format=$candidate
        break
    fi
done
if [ -z "$format" ]; then
    echo "format_check: skipped: the layout is fitted to clang-format $fitted and this machine has" \
        "${seen[*]:-no clang-format} (Debian 12: apt-get install clang-format-$fitted)"
    exit 77
fi

if [ $# -gt 0 ]; then
    files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src platform libs support tests tools -name '*.cpp' -o -name '*.h' | sort)
fi

unformatted=()
for f in "${files[@]}"; do
    # A tracked file deleted in the working tree has nothing to check.
    [ -f "$f" ] || continue
    if ! "$format" --dry-run -Werror "$f" >/dev/null 2>&1; then
        unformatted+=("$f")
    fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "format_check: ${#unformatted[@]} of ${#files[@]} files need $format -i:"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "format_check: all ${#files[@]} files formatted ($format)"
