#!/usr/bin/env bash
# Draws the art anew into a temporary folder and compares it, byte for byte,
# with the committed GFX/, data/icons/ and platform/web/icons/: the images are the generator's
# and its glyph files', and nothing else.
#   checks/art_check.sh
#   checks/art_check.sh --help     this text
# Needs python3 with Pillow (Debian: python3-pil).
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
usage_on_help "$@"
[ $# -eq 0 ] || usage_from_header 2

if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
    echo "art_check: Pillow missing (apt-get install python3-pil)"
    exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 "$lib_root/art/gen_assets.py" --out "$out"
rc=0
diff -r "$lib_root/GFX" "$out/GFX" || rc=1
diff -r "$lib_root/data/icons/hicolor" "$out/data/icons/hicolor" || rc=1
diff -r "$lib_root/platform/web/icons" "$out/platform/web/icons" || rc=1
if [ "$rc" = 0 ]; then
    echo "art_check: GFX/, data/icons/ and platform/web/icons/ are what art/gen_assets.py draws"
else
    echo "art_check: the committed images differ from what art/gen_assets.py draws"
fi
exit "$rc"
