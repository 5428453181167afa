#!/usr/bin/env bash
# Memory and time of a scan of one very deep chain of folders: tarnwick-scan
# --json --summary against du -s, each command's maximum resident set size
# from /usr/bin/time -v, in one run on a warm cache.
#
# Usage: bench/run_deep.sh [FOLDER]   (FOLDER defaults to /tmp/tarnwick-bench-chain)
# Environment: BUILD_DIR (default <repo>/build-bench, configured as Release when
# missing), LEVELS (default 100000; a list such as "25000 100000" runs each),
# OTHER_SCAN=path to a second tarnwick-scan (an older build) timed beside it,
# KEEP=1 leaves the chain for the next run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
folder=${1:-/tmp/tarnwick-bench-chain}
build=${BUILD_DIR:-$repo/build-bench}
levels_list=${LEVELS:-100000}

note() { printf '%s\n' "$*" >&2; }

[[ -x /usr/bin/time ]] || { note "run_deep: needs /usr/bin/time (apt-get install time)"; exit 1; }
build_bench_targets "$repo" "$build" tarnwick-scan
scan=$build/tools/tarnwick-scan

# Prints "max_rss_kib wall_s" of one command, its output thrown away.
measure() {
    /usr/bin/time -f '%M %e' "$@" 2>&1 >/dev/null | tail -n 1
}

printf '%-10s %-28s %14s %10s %12s\n' "levels" "command" "max RSS KiB" "wall s" "bytes/level"
for levels in $levels_list; do
    python3 "$here/generate_chain.py" --levels "$levels" "$folder"
    rows=("du -s|du -s $folder" "tarnwick-scan|$scan --json --summary $folder")
    [[ -n ${OTHER_SCAN:-} ]] && rows+=("other tarnwick-scan|$OTHER_SCAN --json --summary $folder")
    for row in "${rows[@]}"; do
        label=${row%%|*}
        read -r -a cmd <<<"${row#*|}"
        "${cmd[@]}" >/dev/null 2>&1 || true # warm the cache
        read -r rss wall <<<"$(measure "${cmd[@]}")"
        printf '%-10s %-28s %14s %10s %12s\n' "$levels" "$label" "$rss" "$wall" \
            "$(awk -v k="$rss" -v n="$levels" 'BEGIN { printf "%.0f", k * 1024 / n }')"
    done
    [[ -n ${KEEP:-} ]] || python3 "$here/generate_chain.py" --remove --levels "$levels" "$folder"
done
echo "target: tarnwick-scan below 100 MB (102400 KiB) at 100,000 levels"
