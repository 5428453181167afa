#!/usr/bin/env bash
# Times the scan engine and the tarnwick-scan tool against du, find, ncdu and gdu
# on the generated Downloads-like tree, all in one run on a warm cache.
#
# Usage: bench/run.sh [TREE]          (TREE defaults to /tmp/tarnwick-bench-tree)
# Environment: BUILD_DIR (default <repo>/build-bench, configured as Release when
# missing), RUNS (default 5), ITEMS (default 100000), NO_INSTALL=1 to never apt-get,
# COLD=1 to drop the kernel's caches before every timed command (root only).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
tree=${1:-/tmp/tarnwick-bench-tree}
build=${BUILD_DIR:-$repo/build-bench}
runs=${RUNS:-5}
items_wanted=${ITEMS:-100000}
cold=${COLD:-}
cache=warm
[[ -z $cold ]] || cache=cold
if [[ -n $cold && $(id -u) -ne 0 ]]; then
    echo "COLD=1 drops the kernel's caches and needs root" >&2
    exit 2
fi

note() { printf '%s\n' "$*" >&2; }

# --- tools --------------------------------------------------------------------
missing=()
command -v ncdu >/dev/null || missing+=(ncdu)
command -v gdu >/dev/null || missing+=(gdu)
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]})) && [[ -z ${NO_INSTALL:-} ]] && [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    note "installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
        note "could not install ${missing[*]}; those columns are skipped"
fi

# --- build ----------------------------------------------------------------------
targets=(bench_walk bench_categorise bench_remove)
[[ -f $repo/tools/tarnwick-scan.cpp ]] && targets+=(tarnwick-scan)
build_bench_targets "$repo" "$build" "${targets[@]}"
walk=$build/bench/bench_walk
categorise=$build/bench/bench_categorise
remove=$build/bench/bench_remove
scan=$build/tools/tarnwick-scan
[[ -x $scan ]] || scan=""

# --- data -----------------------------------------------------------------------
python3 "$here/generate_tree.py" --items "$items_wanted" "$tree" >&2
empty=$(mktemp -d /tmp/tarnwick-bench-empty.XXXXXX)
scratch=$(mktemp -d /tmp/tarnwick-bench-scratch.XXXXXX)
trap 'rmdir "$empty"; rm -rf "$scratch"' EXIT

# --- commands -------------------------------------------------------------------
names=() cmds=()
add() { names+=("$1"); cmds+=("$2"); }
q=$(printf '%q' "$tree")
add "du -s" "du -s $q >/dev/null"
add "find -printf" "find $q -printf '%s %p\n' >/dev/null"
add "bench_walk" "$(printf '%q' "$walk") $q >/dev/null"
if [[ -n $scan ]]; then
    add "tarnwick-scan" "$(printf '%q' "$scan") --summary $q >/dev/null"
else
    note "note: tarnwick-scan is not built yet (no tools/tarnwick-scan.cpp); its rows are skipped"
fi
command -v ncdu >/dev/null && add "ncdu -o" "ncdu -0 -o /dev/null $q </dev/null"
command -v gdu >/dev/null && add "gdu -n" "gdu -n -p -c $q >/dev/null </dev/null"

# Warm the cache: every tool once before any timing. Cold, every timed
# command starts after the dirty pages are written and the caches dropped.
for c in "${cmds[@]}"; do bash -c "$c" >/dev/null 2>&1 || true; done
drop_caches() { [[ -z $cold ]] || { sync && echo 3 >/proc/sys/vm/drop_caches; }; }

# Rounds interleave the tools, so background load hits all of them alike. Wall
# time is what a user waits for; CPU time (user + system of the process and its
# children) is steadier when other work shares the machine.
declare -A wall cpu
TIMEFORMAT='%3R %3U %3S'
for ((r = 0; r < runs; r++)); do
    for i in "${!cmds[@]}"; do
        drop_caches
        t=$({ time bash -c "${cmds[$i]}" >/dev/null 2>&1 || note "warning: '${names[$i]}' failed"; } 2>&1)
        read -r real user sys <<<"${t##*$'\n'}"
        wall[$i]+="$real "
        cpu[$i]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') "
    done
done

median_ms() { # seconds list -> median in ms with one decimal
    tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f", m*1000}'
}
declare -A med medcpu
for i in "${!cmds[@]}"; do
    med[${names[$i]}]=$(median_ms "${wall[$i]}")
    medcpu[${names[$i]}]=$(median_ms "${cpu[$i]}")
done
ratio() { # ratio NAME BASE [cpu]
    local a b
    if [[ ${3:-} == cpu ]]; then a=${medcpu[$1]:-} b=${medcpu[$2]:-}; else a=${med[$1]:-} b=${med[$2]:-}; fi
    awk -v a="$a" -v b="$b" 'BEGIN { if (a == "" || b == "" || b == 0) print "n/a"; else printf "%.2fx", a / b }'
}

drop_caches
walk_line=$("$walk" "$tree")
items=$(sed -n 's/.*items=\([0-9]*\).*/\1/p' <<<"$walk_line")

echo "tree: $tree ($items items incl. root; $(du -sh "$tree" | cut -f1) on disk)"
echo "host: $(nproc) cores, $(uname -r), $(findmnt -no FSTYPE -T "$tree" 2>/dev/null || echo '?') file system; $cache cache, median of $runs"
echo "bench_walk in-process: $walk_line"
echo "bench_categorise phases: $("$categorise" "$tree")"
drop_caches
echo "stop request 50 ms into the walk: $("$walk" --stop-after 50 "$tree")"
echo
printf '%-16s %12s %10s %12s %10s\n' "command" "wall ms" "vs du -s" "cpu ms" "vs du -s"
for n in "${names[@]}"; do
    printf '%-16s %12s %10s %12s %10s\n' "$n" "${med[$n]}" "$(ratio "$n" "du -s")" "${medcpu[$n]}" "$(ratio "$n" "du -s" cpu)"
done
echo
echo "targets (wall; cpu in brackets):"
echo "  bench_walk / du -s          = $(ratio bench_walk "du -s") [$(ratio bench_walk "du -s" cpu)]   (target <= 1.00x)"
if [[ -n $scan && -n ${med["ncdu -o"]:-} ]]; then
    echo "  tarnwick-scan / ncdu -o     = $(ratio tarnwick-scan "ncdu -o") [$(ratio tarnwick-scan "ncdu -o" cpu)]   (target <= $([[ -n $cold ]] && echo 0.85x || echo 1.00x))"
fi
if [[ -n $cold && -n $scan && -n ${med["gdu -n"]:-} ]]; then
    echo "  tarnwick-scan / gdu -n      = $(ratio tarnwick-scan "gdu -n") [$(ratio tarnwick-scan "gdu -n" cpu)]   (target <= 1.00x)"
fi
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- memory ---------------------------------------------------------------------
max_rss_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
switches() { # voluntary + involuntary context switches of one run
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/context switches/ { n += $2 } END { print n + 0 }'
}
if [[ -x /usr/bin/time ]]; then
    echo
    printf '%-26s %12s %12s %12s %14s\n' "memory (max RSS)" "empty KiB" "tree KiB" "delta KiB" "bytes/item"
    mem_row() {
        local label=$1 target=$2
        shift 2
        local base full
        base=$(max_rss_kb "$@" "$empty")
        full=$(max_rss_kb "$@" "$tree")
        printf '%-26s %12s %12s %12s %14s\n' "$label" "$base" "$full" "$((full - base))" \
            "$(awk -v d=$((full - base)) -v n="$items" 'BEGIN { printf "%.0f", d * 1024 / n }')$target"
    }
    mem_row "bench_walk" "" "$walk"
    mem_row "bench_walk --keep" "" "$walk" --keep
    [[ -n $scan ]] && mem_row "tarnwick-scan --summary" " (<400)" "$scan" --summary
    command -v ncdu >/dev/null && mem_row "ncdu -o" "" ncdu -0 -o /dev/null
    echo
    echo "context switches of one run (voluntary + involuntary):"
    [[ -n $scan ]] && { drop_caches; echo "  tarnwick-scan --summary  $(switches "$scan" --summary "$tree" </dev/null)"; }
    command -v ncdu >/dev/null && { drop_caches; echo "  ncdu -o                  $(switches ncdu -0 -o /dev/null "$tree" </dev/null)"; }
    command -v gdu >/dev/null && { drop_caches; echo "  gdu -n                   $(switches gdu -n -p -c "$tree" </dev/null)"; }
fi

# --- removal --------------------------------------------------------------------
# Each round removes a hard-linked copy of part of the tree (photo dumps, music
# library, empty-folder tree, large sparse files; a few thousand items): the same
# walk and unlinkat calls as on real files, without waiting for data blocks to be
# freed (the original keeps them), for both sides alike. The whole tree is not
# used because mass unlinking on a small virtual disk is dominated by the journal.
if [[ -z ${NO_REMOVE:-} ]]; then
    parts=("$tree"/DCIM* "$tree/Music" "$tree/Empty tree" "$tree/Large downloads")
    make_copy() {
        mkdir "$scratch/copy"
        cp -al "${parts[@]}" "$scratch/copy/"
    }
    make_copy
    removal_items=$(find "$scratch/copy" -mindepth 1 | wc -l)
    rm -rf "$scratch/copy"
    declare -A removal
    for ((r = 0; r < runs; r++)); do
        # Alternate who goes first: the first of a pair meets a journal still
        # busy with the copy made for it.
        order=("rm -rf" "bench_remove")
        ((r % 2)) && order=("bench_remove" "rm -rf")
        for who in "${order[@]}"; do
            make_copy
            sync -f "$scratch" 2>/dev/null || true
            if [[ $who == "rm -rf" ]]; then
                t=$({ time rm -rf "$scratch/copy"; } 2>&1)
            else
                t=$({ time "$remove" "$scratch/copy" >/dev/null; } 2>&1)
            fi
            read -r real user sys <<<"${t##*$'\n'}"
            removal[$who]+="$real "
            removal[$who cpu]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') "
            [[ ! -e $scratch/copy ]] || { note "warning: $who left $scratch/copy behind"; rm -rf "$scratch/copy"; }
        done
    done
    echo
    echo "removal of $removal_items hard-linked items (median of $runs):"
    printf '%-16s %12s %10s %12s %10s\n' "command" "wall ms" "vs rm -rf" "cpu ms" "vs rm -rf"
    for who in "rm -rf" "bench_remove"; do
        w=$(median_ms "${removal[$who]}") c=$(median_ms "${removal[$who cpu]}")
        w0=$(median_ms "${removal["rm -rf"]}") c0=$(median_ms "${removal["rm -rf cpu"]}")
        printf '%-16s %12s %10s %12s %10s\n' "$who" "$w" "$(awk -v a="$w" -v b="$w0" 'BEGIN { printf "%.2fx", a / b }')" \
            "$c" "$(awk -v a="$c" -v b="$c0" 'BEGIN { printf "%.2fx", (b > 0) ? a / b : 0 }')"
    done
fi
