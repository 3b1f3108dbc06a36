#!/bin/bash
# Fuzzes the game's image path (load, blit, use as a font) with libFuzzer.
#
#   tools/fuzz.sh [seconds] [--merge]
#
# seconds   how long to fuzz (default 60).
# --merge   afterwards, minimise what the run found into tests/corpus/images/
#           (new files only, named by their hash; commit them with a test
#           expectation if they matter). Without it the committed corpus is
#           never written: the run works on a scratch copy.
#
# One process, no -jobs/-workers: the machine is shared. Everything the run makes goes
# under build-fuzz/: runs/<time>/ holds the scratch corpus and the log, and
# crash-, leak-, timeout- and oom- files land in build-fuzz/findings/.
set -euo pipefail
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
root=$lib_root
cd "$root"

seconds=60
merge=0
for arg in "$@"; do
    case "$arg" in
    --merge) merge=1 ;;
    ''|*[!0-9]*) echo "usage: $0 [seconds] [--merge]" >&2; exit 2 ;;
    *) seconds=$arg ;;
    esac
done

# clang and its libFuzzer runtime, from Debian.
fuzzer_runtime=$(find /usr/lib/llvm-*/lib/clang -name "libclang_rt.fuzzer-$(uname -m).a" 2>/dev/null | head -n 1 || true)
if ! command -v clang++ >/dev/null || [ -z "$fuzzer_runtime" ]; then
    install_missing clang libfuzzer-14-dev libclang-rt-14-dev
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target image_fuzz -j2
fuzzer="$root/build-fuzz/tools/fuzz/image_fuzz"

run="$root/build-fuzz/runs/$(date +%Y%m%d-%H%M%S)"
findings="$root/build-fuzz/findings"
mkdir -p "$run/corpus" "$findings"
cp tests/corpus/images/* "$run/corpus/"
log="$run/fuzz.log"
touch "$run/started"

echo "fuzzing for ${seconds}s; scratch corpus and log in ${run#"$root"/}"
# Flags: the game's images are at most a few tens of KB, so 64 KB inputs
# reach every kind of file; 10 s per input catches a spinning decoder;
# 2 GB is ample for the largest surface 64 KB of PNG can describe.
# close_fd_mask=1 keeps the font scan's diagnostics off the screen.
# GFX/ is read as seeds but never written.
status=0
"$fuzzer" \
    -max_total_time="$seconds" \
    -max_len=65536 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 \
    -dict="$root/tools/fuzz/png.dict" \
    -close_fd_mask=1 \
    -print_final_stats=1 \
    -artifact_prefix="$findings/" \
    "$run/corpus" GFX >"$log" 2>&1 || status=$?

echo "---- last status lines"
grep -E '^#[0-9]+' "$log" | tail -n 3 || true
echo "---- final stats"
grep -E '^stat::' "$log" || true
echo "---- scratch corpus: $(find "$run/corpus" -type f | wc -l) files, $(du -sk "$run/corpus" | cut -f1) KB"
echo "---- findings in ${findings#"$root"/}:"
new=$(find "$findings" -type f -newer "$run/started" 2>/dev/null | sort || true)
if [ -n "$new" ]; then
    echo "$new"
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -n 20 || true
else
    echo "none"
fi

if [ "$merge" -eq 1 ]; then
    echo "---- merging new inputs into tests/corpus/images"
    # Merging into a copy of what is committed keeps only the inputs that add
    # coverage beyond it; those are the new files.
    merged="$run/merged"
    mkdir -p "$merged"
    cp tests/corpus/images/* GFX/*.png "$merged/"
    find "$merged" -type f -printf '%f\n' | sort >"$run/before.txt"
    "$fuzzer" -merge=1 -max_len=65536 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
        "$merged" "$run/corpus" >>"$log" 2>&1
    added=0
    for name in $(find "$merged" -type f -printf '%f\n' | sort | comm -13 "$run/before.txt" -); do
        cp "$merged/$name" "tests/corpus/images/found_$name"
        added=$((added + 1))
    done
    echo "added $added files"
fi

# libFuzzer exits non-zero on a finding.
exit "$status"
