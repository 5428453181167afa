#!/usr/bin/env bash
# Scans the generated tree through the real application controller (offscreen)
# and through tarnwick-scan --summary in the same run, median of RUNS each, and
# prints the ratio and the longest stall of the UI thread during the scan.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-/tmp/tarnwick-bench-tree}
runs=${RUNS:-5}
build=${BUILD_DIR:-build-bench}

[[ -d "$build" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_app_scan tarnwick-scan >/dev/null
[[ -d "$tree" ]] || python3 bench/generate_tree.py "$tree"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

"$build/tools/tarnwick-scan" --summary "$tree" >/dev/null # warm the cache
app_ms=(); gaps=(); tool_ms=()
for ((i = 0; i < runs; i++)); do
  line=$("$build/bench/bench_app_scan" "$tree" 2>/dev/null)
  app_ms+=("$(sed -E 's/.* ms=([0-9.]+).*/\1/' <<<"$line")")
  gaps+=("$(sed -E 's/.*max_gap_ms=([0-9]+).*/\1/' <<<"$line")")
  start=$(date +%s%N)
  "$build/tools/tarnwick-scan" --summary "$tree" >/dev/null
  tool_ms+=("$(( ($(date +%s%N) - start) / 1000000 ))")
done
app=$(printf '%s\n' "${app_ms[@]}" | median)
tool=$(printf '%s\n' "${tool_ms[@]}" | median)
gap=$(printf '%s\n' "${gaps[@]}" | sort -n | tail -1)
echo "items: $(sed -E 's/items=([0-9]+).*/\1/' <<<"$line")"
printf 'app scan (Application, offscreen)  %8.1f ms\n' "$app"
printf 'tarnwick-scan --summary             %8.1f ms\n' "$tool"
awk -v a="$app" -v t="$tool" 'BEGIN { printf "ratio app / tool                    %8.2fx  (target <= 1.25)\n", a / t }'
echo "longest UI stall during the scans    ${gap} ms      (target < 50)"
