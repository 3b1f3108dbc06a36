#!/usr/bin/env bash
# Fails when a C++ source or header is not laid out as .clang-format says.
# Checks the tracked files in a git checkout, else everything under src/,
# tests/ and tools/; or only the files named on the command line.
# Fix a file with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
    echo "check_format: $format not found (Debian: apt-get install clang-format)" >&2
    exit 1
fi

if [ $# -gt 0 ]; then
    files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests tools -name '*.cpp' -o -name '*.h' | sort)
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
    echo "check_format: ${#unformatted[@]} of ${#files[@]} files need clang-format -i:"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "check_format: all ${#files[@]} files formatted"
