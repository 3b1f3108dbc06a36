#!/usr/bin/env bash
# Puts a gzip -9 and a brotli copy beside each file of the site, for a host
# that serves them as they are (Content-Encoding) instead of compressing
# every request itself:
#   platform/web/compress_site.sh SITE_DIR
# A copy newer than its file is kept.
set -euo pipefail
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 SITE_DIR" >&2
    exit 2
fi
while IFS= read -r -d '' file; do
    [ "$file.gz" -nt "$file" ] || gzip -9 -n -c "$file" >"$file.gz"
    [ "$file.br" -nt "$file" ] || brotli -f -q 11 -o "$file.br" "$file"
done < <(find "$1" -type f ! -name '*.gz' ! -name '*.br' -print0)
