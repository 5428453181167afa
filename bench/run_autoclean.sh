#!/usr/bin/env bash
# An automatic clean-up with nothing to do (the generated tree's files were all
# added today, so none is an Old File) against a plain scan of the same tree:
# `tarnwick-clean --auto` and `tarnwick-scan --summary`, alternating, median of
# RUNS each. The tree stands in for the Downloads folder through a private
# XDG_CONFIG_HOME; nothing outside the temporary folders is read or written.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-/tmp/tarnwick-bench-tree}
runs=${RUNS:-7}
build=${BUILD_DIR:-build-bench}

[[ -d "$build" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarnwick-clean tarnwick-scan >/dev/null
[[ -d "$tree" ]] || python3 bench/generate_tree.py "$tree"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/tarnwick" "$home/state"
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$tree" >"$home/config/user-dirs.dirs"
cat >"$home/config/tarnwick/defaults.json" <<'JSON'
{"DeleteData": {"autoClean": {"enabled": true, "oldFiles": true, "action": "trash"}}}
JSON
export XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data"
unset DBUS_SESSION_BUS_ADDRESS

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ms() { local start; start=$(date +%s%N); "$@" >/dev/null; echo $(( ($(date +%s%N) - start) / 1000000 )); }

"$build/tools/tarnwick-scan" --summary "$tree" >/dev/null # warm the cache
out=$("$build/tools/tarnwick-clean" --auto 2>&1 || true)
grep -q "Nothing to" <<<"$out" || { echo "the automatic run found work to do; this bench wants none:"; echo "$out"; exit 1; }
auto_ms=(); scan_ms=()
for ((i = 0; i < runs; i++)); do
  auto_ms+=("$(ms "$build/tools/tarnwick-clean" --auto)")
  scan_ms+=("$(ms "$build/tools/tarnwick-scan" --summary "$tree")")
done
auto=$(printf '%s\n' "${auto_ms[@]}" | median)
scan=$(printf '%s\n' "${scan_ms[@]}" | median)
printf 'tarnwick-clean --auto (nothing to do) %8.1f ms\n' "$auto"
printf 'tarnwick-scan --summary               %8.1f ms\n' "$scan"
awk -v a="$auto" -v s="$scan" 'BEGIN { printf "ratio auto / scan                     %8.2fx  (target <= 1.2)\n", a / s }'
