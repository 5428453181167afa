#!/usr/bin/env bash
# Moves 2,000 small files to the Trash through the application's clean-up
# worker (bench_cleanup trash) beside `gio trash` and `trash-put` on identical
# copies, the sides alternating, and prints medians of wall and CPU time. The
# Trash is a private one ($XDG_DATA_HOME under SCRATCH): the user's own is
# never touched. With OLD_CLEAN and NEW_CLEAN (two tarnwick-clean binaries),
# also the whole tool before and after (its scan of the folder included).
#
# Usage: bench/run_trash.sh [SCRATCH]     (default /tmp/tarnwick-bench-trash)
# Environment: BUILD_DIR (default <repo>/build-bench, configured as Release when
# missing), RUNS (default 7), FILES (default 2000), KIND (files, the default,
# or folders: each item a folder holding one such file), NO_INSTALL=1 to
# never install gio (libglib2.0-bin) or trash-put (trash-cli) with apt-get.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
# shellcheck source=common.sh
source "$here/common.sh"
scratch=${1:-/tmp/tarnwick-bench-trash}
build=${BUILD_DIR:-$repo/build-bench}
runs=${RUNS:-7}
files=${FILES:-2000}
kind=${KIND:-files}
[[ $kind == files || $kind == folders ]] || { printf 'KIND is files or folders\n' >&2; exit 2; }
category=$([[ $kind == folders ]] && echo Folders || echo Other) # the list tarnwick-clean takes

note() { printf '%s\n' "$*" >&2; }

# --- tools ----------------------------------------------------------------------
if [[ ${NO_INSTALL:-0} != 1 && $(id -u) == 0 ]]; then
    missing=()
    command -v gio >/dev/null || missing+=(libglib2.0-bin)
    command -v trash-put >/dev/null || missing+=(trash-cli)
    [[ -x /usr/bin/time ]] || missing+=(time)
    if ((${#missing[@]})); then
        apt-get install -y "${missing[@]}" >/dev/null 2>&1 || note "note: could not install ${missing[*]}"
    fi
fi
[[ -x /usr/bin/time ]] || { note "error: /usr/bin/time is needed"; exit 2; }

# --- build ----------------------------------------------------------------------
build_bench_targets "$repo" "$build" bench_cleanup
cleanup=$build/bench/bench_cleanup

# --- data -----------------------------------------------------------------------
# Everything the script removes lives in SCRATCH; a SCRATCH it did not make is
# refused.
claim_folder "$scratch" "$scratch/.tarnwick-bench-trash"
template=$scratch/template-$kind
if [[ ! -e $template.done || $(cat "$template.done") != "$files" ]]; then
    rm -rf "$template"
    python3 - "$template" "$files" "$kind" <<'EOF'
import os, random, sys
folder, count, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
os.makedirs(folder)
rng = random.Random(20261213)
for i in range(count):
    name = os.path.join(folder, "download-%05d.bin" % i)
    if kind == "folders":
        os.makedirs(name)
        name = os.path.join(name, "part.bin")
    with open(name, "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 4096)))
EOF
    echo "$files" >"$template.done"
fi
export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
trap 'rm -rf "$scratch/round" "$XDG_DATA_HOME"' EXIT

sides=(worker)
command -v gio >/dev/null && sides+=(gio) || note "note: gio is missing; skipped"
command -v trash-put >/dev/null && sides+=(trash_put) || note "note: trash-put is missing; skipped"
[[ -n ${OLD_CLEAN:-} && -n ${NEW_CLEAN:-} ]] && sides+=(old_clean new_clean)

median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "n/a"; else printf "%.1f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0 || a == "n/a") print "n/a"; else printf "%.2fx", a / b }'; }
field() { sed -nE "s/.*(^| )$1=([^ ]+).*/\\2/p" <<<"$2"; }

declare -A t
add() { t[$1]+="$2 "; }

# Runs a command and adds its wall and CPU time (user + system, children
# included) in ms under the side's name.
# What the command printed is left in $scratch/last.out.
timed() {
    local side=$1 wall user sys
    shift
    /usr/bin/time -f '%e %U %S' -o "$scratch/last.time" "$@" >"$scratch/last.out" || true
    read -r wall user sys <"$scratch/last.time"
    add "${side}_wall" "$(awk -v w="$wall" 'BEGIN { printf "%.1f", w * 1000 }')"
    add "${side}_cpu" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", (u + s) * 1000 }')"
}

run_side() {
    local side=$1 dir=$2 line
    case $side in
    worker)
        # The whole process, as the other tools are timed, and the job alone.
        timed worker "$cleanup" trash "$dir"
        line=$(cat "$scratch/last.out")
        [[ $(field failed "$line") == 0 ]] || note "warning: bench_cleanup reported failures: $line"
        add worker_job "$(field ms "$line")"
        add worker_job_cpu "$(field cpu_ms "$line")"
        ;;
    gio) timed gio find "$dir" -mindepth 1 -maxdepth 1 -exec gio trash {} + ;;
    trash_put) timed trash_put find "$dir" -mindepth 1 -maxdepth 1 -exec trash-put {} + ;;
    old_clean) timed old_clean "$OLD_CLEAN" --trash --yes --category "$category" "$dir" ;;
    new_clean) timed new_clean "$NEW_CLEAN" --trash --yes --category "$category" "$dir" ;;
    esac
}

# Each round: a fresh copy for each side, made and synced before any timing,
# each side into an empty private Trash, and the order of the sides rotating,
# so no side always meets a journal still busy with another's work.
for ((r = 0; r < runs; r++)); do
    rm -rf "$scratch/round"
    mkdir "$scratch/round"
    order=("${sides[@]:r % ${#sides[@]}}" "${sides[@]:0:r % ${#sides[@]}}")
    for side in "${order[@]}"; do
        cp -a "$template" "$scratch/round/$side"
    done
    for side in "${order[@]}"; do
        rm -rf "$XDG_DATA_HOME"
        mkdir -p "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
        sync
        run_side "$side" "$scratch/round/$side"
        left=$(find "$scratch/round/$side" -mindepth 1 | wc -l)
        trashed=$(find "$XDG_DATA_HOME/Trash/files" -mindepth 1 -maxdepth 1 | wc -l)
        records=$(find "$XDG_DATA_HOME/Trash/info" -name '*.trashinfo' | wc -l)
        [[ $left == 0 && $trashed == "$files" && $records == "$files" ]] ||
            note "warning: $side left $left, trashed $trashed with $records records of $files files"
    done
    rm -rf "$scratch/round"
done

m() { tr ' ' '\n' <<<"${t[$1]:-}" | grep . | median; }
fs_of() { findmnt -no FSTYPE -T "$1" 2>/dev/null | head -1 || echo '?'; }

if [[ $kind == folders ]]; then
    echo "items: $files folders, each holding one file of 1-4 KB, moved to a private Trash on $(fs_of "$scratch"); median of $runs rounds"
else
    echo "items: $files files of 1-4 KB, moved to a private Trash on $(fs_of "$scratch"); median of $runs rounds"
fi
echo "host: $(nproc) cores, $(uname -r)"
echo
printf '%-40s %10s %10s %10s\n' "to the Trash" "wall ms" "cpu ms" "vs gio"
printf '%-40s %10s %10s %10s\n' "clean-up worker, its job alone" "$(m worker_job)" "$(m worker_job_cpu)" \
    "$(ratio "$(m worker_job)" "$(m gio_wall)")"
for side in worker gio trash_put old_clean new_clean; do
    [[ -n ${t[${side}_wall]:-} ]] || continue
    case $side in
    worker) label="clean-up worker (bench_cleanup trash)" ;;
    gio) label="gio trash" ;;
    trash_put) label="trash-put" ;;
    old_clean) label="tarnwick-clean --trash (OLD_CLEAN)" ;;
    new_clean) label="tarnwick-clean --trash (NEW_CLEAN)" ;;
    esac
    printf '%-40s %10s %10s %10s\n' "$label" "$(m "${side}_wall")" "$(m "${side}_cpu")" \
        "$(ratio "$(m "${side}_wall")" "$(m gio_wall)")"
done
echo "  (target: the worker <= 1.00x gio trash; every row but the job's is a whole process, its start included)"
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
