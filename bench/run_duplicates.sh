#!/usr/bin/env bash
# Times the content search of tarnwick-scan --duplicates beside jdupes and
# rmlint on a generated Downloads-like tree (3,000 files, 1 KB to 50 MB,
# log-normal, a quarter of them copies named "name (1).ext", about 1 GB), warm
# and cold, then the rescan answered from the digest cache, then the memory the
# search adds per file on the scan benchmark's tree of 100,000 items.
#
# Usage: bench/run_duplicates.sh [FOLDER]   (default /tmp/tarnwick-bench-duplicates)
# Environment: BUILD_DIR (default <repo>/build-bench, configured as Release when
# missing), RUNS (default 5), NO_COLD=1 skips the cold-cache rounds,
# NO_INSTALL=1 never installs jdupes, rmlint or time, MEMORY_TREE (default
# /tmp/tarnwick-bench-tree, made by generate_tree.py when missing).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
tree=${1:-/tmp/tarnwick-bench-duplicates}
build=${BUILD_DIR:-$repo/build-bench}
runs=${RUNS:-5}
memory_tree=${MEMORY_TREE:-/tmp/tarnwick-bench-tree}
seed=20261213

note() { printf '%s\n' "$*" >&2; }

# --- build ----------------------------------------------------------------------
build_bench_targets "$repo" "$build" tarnwick-scan
scan=$build/tools/tarnwick-scan

# --- tools ----------------------------------------------------------------------
missing=()
for tool in jdupes rmlint; do command -v $tool >/dev/null || missing+=("$tool"); done
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]})) && [[ ${NO_INSTALL:-} != 1 && $(id -u) == 0 ]]; then
    apt-get install -y "${missing[@]}" >/dev/null 2>&1 || note "note: could not install ${missing[*]}"
fi
[[ -x /usr/bin/time ]] || { note "error: /usr/bin/time is needed"; exit 1; }

# --- data -----------------------------------------------------------------------
stamp=$tree/.tarnwick-bench-duplicates
want="version=1 seed=$seed files=3000"
if [[ -e $tree && ! -e $stamp ]] && [[ -n $(ls -A "$tree") ]]; then
    note "error: $tree exists and was not made by this script; give another folder"
    exit 2
fi
if [[ ! -e $stamp || $(cat "$stamp") != "$want" ]]; then
    note "generating $tree ..."
    rm -rf "$tree"
    mkdir -p "$tree"
    python3 - "$tree" "$seed" <<'PYEOF'
import math, os, random, sys
root, seed = sys.argv[1], int(sys.argv[2])
rng = random.Random(seed)
blob = rng.randbytes(1 << 22)
kinds = ["pdf", "zip", "jpg", "png", "mp4", "deb", "iso", "docx", "mp3", "tar.gz", "txt", "AppImage"]
folders = ["", "", "", "", "screenshots", "papers", "setup", "photos/2025", "old"]
for f in folders:
    os.makedirs(os.path.join(root, f), exist_ok=True)
originals = []
def content(size, salt):
    # A header of its own, then the shared random blob from an offset of its own:
    # files of one size differ in their first bytes, as real downloads do.
    head = ("%d/%d\n" % (salt, size)).encode().ljust(64, b"#")
    offset = rng.randrange(len(blob))
    body = bytearray()
    while len(body) < size - 64:
        body += blob[offset:offset + size - 64 - len(body)]
        offset = 0
    return (head + bytes(body))[:size]
def write(path, data):
    with open(path, "wb") as out:
        out.write(data)
copies = 750
for i in range(3000 - copies):
    size = int(min(50e6, max(1000, rng.lognormvariate(10.3, 2.2))))
    name = "download-%04d.%s" % (i, rng.choice(kinds))
    path = os.path.join(root, rng.choice(folders), name)
    write(path, content(size, i))
    originals.append((path, size))
for i in range(copies):
    path, size = originals[rng.randrange(len(originals))]
    stem, dot, ext = os.path.basename(path).partition(".")
    n = 1
    while True:
        copy = os.path.join(os.path.dirname(path), "%s (%d)%s%s" % (stem, n, dot, ext))
        if not os.path.exists(copy):
            break
        n += 1
    with open(path, "rb") as src:
        write(copy, src.read())
PYEOF
    echo "$want" >"$stamp"
fi
files=$(find "$tree" -type f ! -name .tarnwick-bench-duplicates | wc -l)
bytes=$(du -sb --exclude=.tarnwick-bench-duplicates "$tree" | cut -f1)
note "tree: $tree, $files files, $((bytes / 1000000)) MB"

# --- timing ---------------------------------------------------------------------
work=$(mktemp -d /tmp/tarnwick-bench-dups.XXXXXX)
trap 'rm -rf "$work"' EXIT
cold=0
if [[ ${NO_COLD:-} != 1 ]]; then
    if (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then cold=1; else note "note: cannot drop the page cache here: no cold rounds"; fi
fi
drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# Runs a command under /usr/bin/time; appends "wall cpu rss_kb" to the named list.
declare -A results
timed() {
    local name=$1
    shift
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o "$work/time" bash -c "$*" >/dev/null 2>"$work/err" || {
        note "$name failed:"; cat "$work/err" >&2; return 1; }
    # Wall time to the millisecond: /usr/bin/time's is in hundredths.
    local wall
    wall=$(echo "$EPOCHREALTIME - $start" | bc)
    read -r user sys rss <"$work/time"
    results[$name]+="$wall $(echo "$user + $sys" | bc) $rss"$'\n'
}
first_search() { rm -rf "$work/cache"; XDG_CACHE_HOME=$work/cache "$scan" --duplicates --json "$tree"; }
rescan() { XDG_CACHE_HOME=$work/cache "$scan" --duplicates --json "$tree"; }
scan_only() { "$scan" --json "$tree"; }
run_jdupes() { jdupes -r -q "$tree"; }
run_rmlint() { (cd "$work/rmlint" && rmlint "$tree"); }
mkdir -p "$work/rmlint"
export scan tree work
export -f first_search rescan scan_only run_jdupes run_rmlint

commands=(first_search)
command -v jdupes >/dev/null && commands+=(run_jdupes) || note "note: jdupes missing, skipped"
command -v rmlint >/dev/null && commands+=(run_rmlint) || note "note: rmlint missing, skipped"

for c in "${commands[@]}"; do "$c" >/dev/null 2>&1 || true; done # warm
for ((r = 0; r < runs; r++)); do
    for c in "${commands[@]}"; do timed "warm $c" "$c"; done
    rm -f "$work/rmlint"/*
done
first_search >/dev/null # leaves the cache of a whole search
for ((r = 0; r < runs; r++)); do
    timed "warm rescan" rescan
    timed "warm scan_only" scan_only
done
if ((cold)); then
    for ((r = 0; r < runs; r++)); do
        for c in "${commands[@]}"; do drop; timed "cold $c" "$c"; done
        rm -f "$work/rmlint"/*
        drop; timed "cold rescan" rescan
        drop; timed "cold scan_only" scan_only
    done
fi

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
column_of() { printf '%s' "${results[$1]}" | awk -v c="$2" 'NF {print $c}' | median; }
printf '\n%-26s %9s %9s %9s\n' "command (median of $runs)" "wall s" "cpu s" "max RSS"
for temp in warm cold; do
    ((cold)) || [[ $temp == warm ]] || continue
    for c in "${commands[@]}" rescan scan_only; do
        key="$temp $c"
        [[ -n ${results[$key]:-} ]] || continue
        printf '%-26s %9.3f %9.2f %7s MB\n' "$key" "$(column_of "$key" 1)" "$(column_of "$key" 2)" \
            "$(($(column_of "$key" 3 | cut -d. -f1) / 1024))"
    done
    best=""
    for c in run_jdupes run_rmlint; do
        [[ -n ${results["$temp $c"]:-} ]] || continue
        t=$(column_of "$temp $c" 1)
        [[ -z $best ]] || (($(echo "$t < $best" | bc))) && best=$t
    done
    first=$(column_of "$temp first_search" 1)
    [[ -z $best ]] || printf '%s: first search / faster of jdupes and rmlint = %.2fx (target <= 1.0x)\n' \
        "$temp" "$(echo "$first / $best" | bc -l)"
    # The scan itself is the same in both: the search's share is what the
    # duplicates add to it.
    if [[ -n ${results["$temp rescan"]:-} ]]; then
        rescan_s=$(column_of "$temp rescan" 1)
        scan_s=$(column_of "$temp scan_only" 1)
        printf '%s: rescan / first search = %.3fx whole runs, %.3fx the search alone (run minus scan_only; target < 0.1x)\n' \
            "$temp" "$(echo "$rescan_s / $first" | bc -l)" "$(echo "($rescan_s - $scan_s) / ($first - $scan_s)" | bc -l)"
    fi
done

# --- memory ---------------------------------------------------------------------
[[ -d $memory_tree ]] || python3 "$here/generate_tree.py" "$memory_tree"
items=$(find "$memory_tree" | wc -l)
rm -rf "$work/cache"
/usr/bin/time -f '%M' -o "$work/plain" "$scan" --summary --json "$memory_tree" >/dev/null 2>&1 || true
/usr/bin/time -f '%M' -o "$work/dups" env XDG_CACHE_HOME="$work/cache" "$scan" --summary --json --duplicates "$memory_tree" >"$work/dups.json" 2>/dev/null || true
plain=$(tail -1 "$work/plain")
dups=$(tail -1 "$work/dups")
printf '\nmemory on %s (%s items): --summary %s MB, --summary --duplicates %s MB: %s bytes per item beyond (target < 200)\n' \
    "$memory_tree" "$items" "$((plain / 1024))" "$((dups / 1024))" "$(((dups - plain) * 1024 / items))"
