#!/usr/bin/env bash
# Builds the results view offscreen on a scan of the generated tree and prints
# how long each action takes until the file list is painted (medians), and the
# memory the view adds per listed record. Targets: every _ms under 30,
# view_bytes_per_row under 48.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-/tmp/tarnwick-bench-tree}
build=${BUILD_DIR:-build-bench}

[[ -d "$build" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_app_results >/dev/null
[[ -d "$tree" ]] || python3 bench/generate_tree.py "$tree"

"$build/tools/tarnwick-scan" --summary "$tree" >/dev/null 2>&1 || true # warm the cache
"$build/bench/bench_app_results" "$tree" 2>/dev/null | tr ' ' '\n'
