#!/usr/bin/env bash
# Deletes and moves 10,000 small files through the application's clean-up
# worker (bench_cleanup) beside rm -rf and mv on identical copies, and deletes
# 20,000 of 100,000 listed files through the whole application with the
# results view on screen (bench_app_cleanup). Medians of RUNS rounds. The
# deletion runs on SCRATCH's file system and on SHM's, wall and CPU time.
#
# Usage: bench/run_cleanup.sh [SCRATCH]     (default /tmp/tarnwick-bench-cleanup)
# Environment: BUILD_DIR (default <repo>/build-bench, configured as Release when
# missing), RUNS (default 7), SHM (default /dev/shm): the second file system
# for the deletion and the moves; skipped when it is the same file system as
# SCRATCH. BASE_CLEANUP: an older bench_cleanup, timed beside the others in
# the deletion rounds (CPU time of its job where it prints cpu_ms). BIG_FILES: also delete a folder of that many files on
# SCRATCH's file system (e.g. 100000; default none). ONLY_DELETE=1: the
# deletion alone, no moves and no application.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
scratch=${1:-/tmp/tarnwick-bench-cleanup}
build=${BUILD_DIR:-$repo/build-bench}
runs=${RUNS:-7}
base_cleanup=${BASE_CLEANUP:-}
big_files=${BIG_FILES:-0}
only_delete=${ONLY_DELETE:-0}
shm=${SHM:-/dev/shm}
files=10000

note() { printf '%s\n' "$*" >&2; }

# --- build ----------------------------------------------------------------------
targets=(bench_cleanup bench_app_cleanup)
if ((only_delete)); then targets=(bench_cleanup); fi
build_bench_targets "$repo" "$build" "${targets[@]}"
cleanup=$build/bench/bench_cleanup
app_cleanup=$build/bench/bench_app_cleanup

# --- data -----------------------------------------------------------------------
# Everything the script deletes lives in SCRATCH (or in a folder of its own on
# SHM); a SCRATCH it did not make is refused.
claim_folder "$scratch" "$scratch/.tarnwick-bench-cleanup"
template=$scratch/template
# One folder of COUNT files of 1 to 4 KB, the same every time.
make_template() { # FOLDER COUNT
    [[ -e $1.done ]] && return
    rm -rf "$1"
    python3 - "$1" "$2" <<'EOF'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
rng = random.Random(20240611)
for i in range(count):
    with open(os.path.join(folder, "download-%05d.bin" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 4096)))
EOF
    touch "$1.done"
}
make_template "$template" "$files"
big_template=$scratch/template-$big_files
if ((big_files > 0)); then make_template "$big_template" "$big_files"; fi
template_bytes=$(du -sb "$template" | cut -f1)

moves=()
shm_dir=""
if [[ -d $shm ]] && [[ $(stat -c %d "$scratch") != $(stat -c %d "$shm") ]]; then
    shm_dir=$(mktemp -d "$shm/tarnwick-bench-cleanup.XXXXXX")
    moves=(to_shm from_shm)
    if ((only_delete)); then moves=(); fi
else
    note "note: $shm is missing or on the same file system as $scratch; the moves across file systems are skipped"
fi
trap 'rm -rf "$scratch/round" ${out_file:+"$out_file"} ${shm_dir:+"$shm_dir"}' EXIT

now_ns() { date +%s%N; }
ms_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }
median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "n/a"; else printf "%.1f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "n/a"; else printf "%.2fx", a / b }'; }
field() { sed -nE "s/.*(^| )$1=([^ ]+).*/\\2/p" <<<"$2"; }

# Runs bench_cleanup and answers its ms; a failed item is reported, not hidden.
worker_ms() {
    local line
    line=$("$cleanup" "$@") || note "warning: bench_cleanup $1 reported failures: $line"
    field ms "$line"
}

declare -A t
app_stalls=""
add() { t[$1]+="$2 "; }

# Runs a command and sets T_WALL and T_CPU (user + system), in ms, of the
# whole process, and T_OUT to what it printed.
out_file=$(mktemp /tmp/tarnwick-bench-out.XXXXXX)
timed() {
    local report real user sys TIMEFORMAT='%3R %3U %3S'
    report=$( { time "$@" >"$out_file" 2>&1 || true; } 2>&1)
    T_OUT=$(cat "$out_file")
    read -r real user sys <<<"$report"
    T_WALL=$(awk -v r="$real" 'BEGIN { printf "%.1f", r * 1000 }')
    T_CPU=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) * 1000 }')
}

# One round of deletion under KEY: a fresh copy of TEMPLATE in FOLDER for
# each side, synced, then rm -rf, the worker (and the older worker), in an
# order that turns round with ROUND, so none always goes first.
delete_round() { # KEY FOLDER TEMPLATE ROUND
    local key=$1 folder=$2 template=$3 r=$4 sides=(tool worker) order=() i who
    if [[ -n $base_cleanup ]]; then sides+=(base); fi
    for ((i = 0; i < ${#sides[@]}; i++)); do order+=("${sides[(i + r) % ${#sides[@]}]}"); done
    for who in "${sides[@]}"; do cp -a "$template" "$folder/del-$who"; done
    for who in "${order[@]}"; do
        sync
        case $who in
        tool)
            timed rm -rf "$folder/del-tool"
            add "${key}_tool" "$T_WALL"
            add "${key}_tool_cpu" "$T_CPU"
            ;;
        worker | base)
            if [[ $who == worker ]]; then timed "$cleanup" delete "$folder/del-$who"; else timed "$base_cleanup" delete "$folder/del-$who"; fi
            [[ $(field failed "$T_OUT") == 0 ]] || note "warning: $who reported failures: $T_OUT"
            add "${key}_$who" "$(field ms "$T_OUT")"
            add "${key}_${who}_cpu" "$(field cpu_ms "$T_OUT")"
            add "${key}_${who}_proc" "$T_WALL"
            add "${key}_${who}_proc_cpu" "$T_CPU"
            rmdir "$folder/del-$who"
            ;;
        esac
    done
}
deletions=(disk)
if [[ -n $shm_dir ]]; then deletions+=(shm); fi
if ((big_files > 0)); then deletions+=(big); fi

# Each round: a fresh copy for each side, made and synced before any timing,
# and who goes first alternates, so neither side always meets a journal still
# busy with the other's work.
for ((r = 0; r < runs; r++)); do
    rm -rf "$scratch/round"
    mkdir "$scratch/round"
    swap=$((r % 2))

    # Deletion, on each file system.
    for where in "${deletions[@]}"; do
        case $where in
        disk) delete_round disk "$scratch/round" "$template" "$r" ;;
        shm) delete_round shm "$shm_dir" "$template" "$r" ;;
        big) delete_round big "$scratch/round" "$big_template" "$r" ;;
        esac
    done

    # Moves across file systems, both ways.
    for way in "${moves[@]}"; do
        if [[ $way == to_shm ]]; then
            src=$scratch/round/$way dst=$shm_dir/$way
        else
            src=$shm_dir/$way dst=$scratch/round/$way
        fi
        rm -rf "$src" "$dst"
        mkdir -p "$src" "$dst"
        cp -a "$template" "$src/tool"
        cp -a "$template" "$src/worker"
        mkdir "$dst/tool" "$dst/worker"
        for who in $( ((swap)) && echo "worker tool" || echo "tool worker"); do
            sync
            if [[ $who == tool ]]; then
                start=$(now_ns)
                find "$src/tool" -mindepth 1 -maxdepth 1 -exec mv -t "$dst/tool" {} +
                # The worker makes its copies durable before it removes the
                # sources; on a disk, so must mv to be compared with it.
                [[ $way == from_shm ]] && sync
                add "${way}_tool" "$(ms_since "$start")"
            else
                add "${way}_worker" "$(worker_ms move "$src/worker" "$dst/worker")"
            fi
        done
        moved_tool=$(find "$dst/tool" -type f | wc -l) moved_worker=$(find "$dst/worker" -type f | wc -l)
        [[ $moved_tool == "$files" && $moved_worker == "$files" ]] ||
            note "warning: $way moved $moved_tool (mv) and $moved_worker (worker) of $files files"
        rm -rf "$src" "$dst"
    done
    rm -rf "$scratch/round"
    if ((only_delete)); then continue; fi

    # The whole application: one large deletion from a scanned, listed tree
    # of nested folders. The flat tree of earlier versions is ours, but no
    # longer used.
    rm -rf "$scratch/app-tree"
    sync
    line=$("$app_cleanup" "$scratch/app-tree-nested" 2>/dev/null) || note "warning: bench_app_cleanup failed: $line"
    for key in delete_ms press_ms press_cpu_ms upkeep_ms upkeep_share button_paint_ms list_share upkeep_cpu_ms poll_ms \
        poll_cpu_ms max_poll_ms max_stall_ms \
        p99_gap_ms idle_max_gap_ms idle_p99_gap_ms; do
        add "app_$key" "$(field "$key" "$line")"
    done
    app_ok=${app_ok:-1}
    [[ $(field ok "$line") == 1 ]] || app_ok=0
    app_sizes_ok=${app_sizes_ok:-1}
    [[ $(field sizes_ok "$line") == 1 ]] || app_sizes_ok=0
    app_stalls+="$(field max_stall_ms "$line") "
done

m() { tr ' ' '\n' <<<"${t[$1]:-}" | grep . | median; }

fs_of() { findmnt -no FSTYPE -T "$1" 2>/dev/null | head -1 || echo '?'; }
echo "files: $files of 1-4 KB ($((template_bytes / 1024)) KiB); $scratch on $(fs_of "$scratch")${shm_dir:+, $shm on $(fs_of "$shm")}"
echo "host: $(nproc) cores, $(uname -r); median of $runs rounds; bench_cleanup's time leaves out its start and its listing"
echo
echo "deletion of one folder (rm -rf: the whole process; worker: its job alone, or the whole process)"
row() { printf '%-40s %9s %9s %9s %9s   %s\n' "$@"; }
row "" "wall ms" "cpu ms" "wall/rm" "cpu/rm" "target (wall; cpu)"
for where in "${deletions[@]}"; do
    case $where in
    disk) label="$files files on $(fs_of "$scratch")" target="<= 1.05x; <= 1.30x" ;;
    shm) label="$files files on $(fs_of "$shm")" target="<= 1.50x; <= 1.30x" ;;
    big) label="$big_files files on $(fs_of "$scratch")" target="<= 1.05x; <= 1.30x" ;;
    esac
    rm_ms=$(m "${where}_tool") rm_cpu=$(m "${where}_tool_cpu")
    row "$label: rm -rf" "$rm_ms" "$rm_cpu" "" "" ""
    row "$label: worker, job" "$(m "${where}_worker")" "$(m "${where}_worker_cpu")" \
        "$(ratio "$(m "${where}_worker")" "$rm_ms")" "$(ratio "$(m "${where}_worker_cpu")" "$rm_cpu")" "$target"
    row "$label: worker, process" "$(m "${where}_worker_proc")" "$(m "${where}_worker_proc_cpu")" \
        "$(ratio "$(m "${where}_worker_proc")" "$rm_ms")" "$(ratio "$(m "${where}_worker_proc_cpu")" "$rm_cpu")" ""
    if [[ -n $base_cleanup ]]; then
        row "$label: older worker, job" "$(m "${where}_base")" "$(m "${where}_base_cpu")" \
            "$(ratio "$(m "${where}_base")" "$rm_ms")" "$(ratio "$(m "${where}_base_cpu")" "$rm_cpu")" ""
        row "$label: older worker, process" "$(m "${where}_base_proc")" "$(m "${where}_base_proc_cpu")" \
            "$(ratio "$(m "${where}_base_proc")" "$rm_ms")" "$(ratio "$(m "${where}_base_proc_cpu")" "$rm_cpu")" ""
        echo "  worker / older worker: job wall $(ratio "$(m "${where}_worker")" "$(m "${where}_base")"), job cpu $(ratio "$(m "${where}_worker_cpu")" "$(m "${where}_base_cpu")"), process wall $(ratio "$(m "${where}_worker_proc")" "$(m "${where}_base_proc")"), process cpu $(ratio "$(m "${where}_worker_proc_cpu")" "$(m "${where}_base_proc_cpu")")"
    fi
done
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if ((only_delete)); then
    exit 0
fi
echo
printf '%-34s %14s %14s %8s   %s\n' "clean-up" "tool ms" "worker ms" "ratio" "target"
for way in "${moves[@]}"; do
    if [[ $way == to_shm ]]; then
        label="move ${scratch%/*} -> $shm (mv)"
    else
        label="move $shm -> ${scratch%/*} (mv; sync)"
    fi
    printf '%-34s %14s %14s %8s   %s\n' "$label" "$(m "${way}_tool")" "$(m "${way}_worker")" \
        "$(ratio "$(m "${way}_worker")" "$(m "${way}_tool")")" "<= 1.20x"
done
((${#moves[@]})) && echo "  (a destination on disk: mv is timed with a sync after it, as the worker flushes its copies to disk before it removes the sources)"
echo
echo "application: 20,000 of 100,000 listed files in nested folders deleted, results view shown (bench_app_cleanup, median of $runs):"
echo "  delete_ms=$(m app_delete_ms) press_ms=$(m app_press_ms) press_cpu_ms=$(m app_press_cpu_ms) upkeep_ms=$(m app_upkeep_ms) upkeep_cpu_ms=$(m app_upkeep_cpu_ms) poll_ms=$(m app_poll_ms) poll_cpu_ms=$(m app_poll_cpu_ms) max_poll_ms=$(m app_max_poll_ms)"
share() { tr ' ' '\n' <<<"${t[$1]:-}" | grep . | sort -g | awk '{a[NR]=$1} END {printf "%.3f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
echo "  list_share=$(share app_list_share)   (target < 0.10: all the UI thread did but the delete button's own drawing)"
echo "  upkeep_share=$(share app_upkeep_share) button_paint_ms=$(m app_button_paint_ms)   (everything, the button's ring and flame included)"
echo "  max_stall_ms=$(m app_max_stall_ms) (worst round $(tr ' ' '\n' <<<"$app_stalls" | grep . | sort -g | tail -1))   (target <= 20)"
echo "  p99_gap_ms=$(m app_p99_gap_ms)   (the steadier figure on a VM with scheduler gaps; see README)"
echo "  idle_max_gap_ms=$(m app_idle_max_gap_ms) idle_p99_gap_ms=$(m app_idle_p99_gap_ms)   (the same timer for a second before the press, nothing to do)"
echo "  ok=${app_ok:-0}   (20,000 files gone from disk, every list shrank by exactly its share)"
echo "  sizes_ok=${app_sizes_ok:-0}   (every folder's size and the results' total match what is left on disk)"
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
