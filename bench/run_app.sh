#!/usr/bin/env bash
# Scans the generated tree through the real application controller (offscreen)
# and through tarnwick-scan --summary in the same run, median of RUNS each, and
# prints the ratio and the longest stall of the UI thread during the scan and
# right after its hand-over. The first argument is the tree, or a number of
# items: a tree of that many is generated once under /tmp.
# BASE_DIR=/path/to/old/binaries (bench_app_scan, tarnwick-scan) times those
# too, alternating with the build's, for a before/after in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
arg=${1:-/tmp/tarnwick-bench-tree}
if [[ "$arg" =~ ^[0-9]+$ ]]; then
  tree=/tmp/tarnwick-bench-tree-$arg
  [[ -d "$tree" ]] || python3 bench/generate_tree.py --items "$arg" "$tree"
else
  tree=$arg
fi
runs=${RUNS:-5}
build=${BUILD_DIR:-build-bench}
base=${BASE_DIR:-}

[[ -d "$build" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_app_scan tarnwick-scan >/dev/null
[[ -d "$tree" ]] || python3 bench/generate_tree.py "$tree"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
times=$(mktemp); trap 'rm -f "$times"' EXIT
# Runs a command, prints "wall_ms cpu_ms" (cpu: user + system of it and its threads).
timed() {
  /usr/bin/time -o "$times" -f '%e %U %S' "$@" >/dev/null 2>&1
  awk '{printf "%.1f %.1f\n", $1 * 1000, ($2 + $3) * 1000}' "$times"
}
# A field of a bench_app_scan line, "-" when an older one does not print it.
field() { grep -q " $1=" <<<"$2" && sed -E "s/.* $1=([0-9.]+).*/\\1/" <<<"$2" || echo -; }
# One app scan: "items ms max_gap_ms after_gap_ms ui_cpu_ms ui_after_cpu_ms cpu_ms arranged_ms after_gap_cpu_ms".
app_run() {
  local line
  line=$(/usr/bin/time -o "$times" -f '%U %S' "$1" "$tree" 2>/dev/null)
  echo "$(sed -E 's/items=([0-9]+).*/\1/' <<<"$line") $(field ms "$line") $(field max_gap_ms "$line") \
$(field after_gap_ms "$line") $(field ui_cpu_ms "$line") $(field ui_after_cpu_ms "$line") \
$(awk '{printf "%.1f", ($1 + $2) * 1000}' "$times") $(field arranged_ms "$line") $(field after_gap_cpu_ms "$line")"
}

sides=("$build/bench/bench_app_scan|$build/tools/tarnwick-scan")
[[ -n "$base" ]] && sides+=("$base/bench_app_scan|$base/tarnwick-scan")
"$build/tools/tarnwick-scan" --summary "$tree" >/dev/null # warm the cache
declare -A app_ms gaps after after_cpu ui_cpu ui_after tool_ms app_cpu tool_cpu arranged
items=0
for ((i = 0; i < runs; i++)); do
  for s in "${!sides[@]}"; do
    IFS='|' read -r app tool <<<"${sides[$s]}"
    read -r items ms gap aft ui ui_aft cpu arr aft_cpu <<<"$(app_run "$app")"
    app_ms[$s]+="$ms "; gaps[$s]+="$gap "; after[$s]+="$aft "; app_cpu[$s]+="$cpu "; arranged[$s]+="$arr "
    after_cpu[$s]+="${aft_cpu:--} "
    ui_cpu[$s]+="$ui "; ui_after[$s]+="$ui_aft "
    read -r ms cpu <<<"$(timed "$tool" --summary "$tree")"
    tool_ms[$s]+="$ms "; tool_cpu[$s]+="$cpu "
  done
done
echo "tree: $tree  items: $items  runs: $runs  load: $(cut -d' ' -f1-3 /proc/loadavg)"
for s in "${!sides[@]}"; do
  [[ $s == 0 ]] && echo "== this build ($build)" || echo "== base ($base)"
  med() { tr ' ' '\n' <<<"$1" | grep -v '^$' | grep -v '^-$' | median; }
  app=$(med "${app_ms[$s]}"); tool=$(med "${tool_ms[$s]}")
  printf 'app scan (Application, offscreen)  %8.1f ms  cpu %8.1f ms (whole process)\n' "$app" "$(med "${app_cpu[$s]}")"
  printf 'tarnwick-scan --summary             %8.1f ms  cpu %8.1f ms\n' "$tool" "$(med "${tool_cpu[$s]}")"
  awk -v a="$app" -v t="$tool" 'BEGIN { printf "ratio app / tool                    %8.2fx  (target <= 1.0)\n", a / t }'
  echo "longest UI stall during the scans    $(tr ' ' '\n' <<<"${gaps[$s]}" | grep -v '^$' | sort -n | tail -1) ms      (target < 50)"
  aft=$(tr ' ' '\n' <<<"${after[$s]}" | grep -v '^$' | grep -v '^-$' | sort -n | tail -1)
  [[ -n "$aft" ]] && echo "longest UI stall after the hand-over $aft ms      (target < 50; median of the runs' longest $(med "${after[$s]}") ms)"
  aft_cpu=$(med "${after_cpu[$s]}")
  [[ -n "$aft_cpu" ]] && echo "UI thread CPU within that stall      $aft_cpu ms (median; far below the stall: it waited)"
  arr=$(med "${arranged[$s]}"); [[ -n "$arr" ]] && echo "every list in its order after        $arr ms (median, from the start)"
  ui=$(med "${ui_cpu[$s]}"); [[ -n "$ui" ]] && echo "UI thread CPU during the scan        $ui ms (median), after it $(med "${ui_after[$s]}") ms"
  true
done
