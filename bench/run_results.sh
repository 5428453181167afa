#!/usr/bin/env bash
# Builds the results view offscreen on a scan of the generated tree and prints
# how long each action takes until the file list is painted (medians), and the
# memory the view adds per listed record. Targets: every _ms under 30 at the
# 100,000-item tree and under 50 at a million, view_bytes_per_row under 48.
#
#   bench/run_results.sh                 # the 100k tree in /tmp/tarnwick-bench-tree
#   bench/run_results.sh 1000000         # a tree of that many items, made once
#   bench/run_results.sh /some/folder    # a tree of your own (made when missing)
#   OTHER=/path/to/old/bench_app_results RUNS=7 bench/run_results.sh 1000000
#
# NO_THUMBNAILS=1 leaves out the thumbnail scroll (minutes at a million).
# With OTHER, the two binaries run in turns, RUNS times each (default 7), and
# the medians of their figures are printed side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
arg=${1:-/tmp/tarnwick-bench-tree}
if [[ "$arg" == -* ]]; then
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
build=${BUILD_DIR:-build-bench}
if [[ "$arg" =~ ^[0-9]+$ ]]; then
    tree=/tmp/tarnwick-bench-tree-$arg
    items=$arg
else
    tree=$arg
    items=
fi

[[ -d "$build" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_app_results tarnwick-scan >/dev/null
if [[ ! -d "$tree" ]]; then
    python3 bench/generate_tree.py ${items:+--items "$items"} "$tree"
fi
flags=()
[[ -n "${NO_THUMBNAILS:-}" ]] && flags+=(--no-thumbnails)

"$build/tools/tarnwick-scan" --summary "$tree" >/dev/null 2>&1 || true # warm the cache
echo "load: $(cat /proc/loadavg)"
if [[ -z "${OTHER:-}" ]]; then
    "$build/bench/bench_app_results" "$tree" "${flags[@]}" 2>/dev/null | tr ' ' '\n'
    exit 0
fi

runs=${RUNS:-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((i = 0; i < runs; ++i)); do
    # Who goes first alternates between rounds.
    if ((i % 2 == 0)); then order=(this other); else order=(other this); fi
    for side in "${order[@]}"; do
        bin="$build/bench/bench_app_results"
        [[ $side == other ]] && bin=$OTHER
        "$bin" "$tree" "${flags[@]}" 2>/dev/null | tr ' ' '\n' | grep = >>"$out/$side"
    done
done
echo "load: $(cat /proc/loadavg)"
python3 - "$out/other" "$out/this" <<'PY'
import statistics, sys
def read(path):
    values = {}
    for line in open(path):
        key, _, value = line.strip().partition('=')
        try:
            values.setdefault(key, []).append(float(value))
        except ValueError:
            pass
    return values
other, this = read(sys.argv[1]), read(sys.argv[2])
print(f"{'figure':<32}{'other':>10}{'this':>10}")
for key in this:
    if key in other:
        print(f"{key:<32}{statistics.median(other[key]):>10.1f}{statistics.median(this[key]):>10.1f}")
PY
