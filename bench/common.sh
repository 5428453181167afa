# Shared by the bench scripts (sourced, not run).

# Builds targets in the build folder, configured as Release when it has no
# cache yet; warns when it is another build type, whose figures mean little.
# The build's output is shown only when it fails, and then the script ends.
# Usage: build_bench_targets REPO BUILD TARGET...
build_bench_targets() {
    local repo=$1 build=$2
    shift 2
    if [[ ! -f $build/CMakeCache.txt ]]; then
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    local build_type
    build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
    [[ $build_type == Release ]] ||
        printf '%s\n' "warning: $build is a '$build_type' build; figures are only meaningful for Release" >&2
    local build_log
    build_log=$(mktemp /tmp/tarnwick-bench-build.XXXXXX)
    if ! cmake --build "$build" --target "$@" -j2 >"$build_log" 2>&1; then
        cat "$build_log" >&2
        rm -f "$build_log"
        exit 1
    fi
    rm -f "$build_log"
}

# Makes FOLDER the script's own, marked by STAMP inside it: a folder that
# holds anything and no stamp was not made by a bench script and is refused,
# so nothing the script then removes can be the user's.
# Usage: claim_folder FOLDER STAMP
claim_folder() {
    local folder=$1 stamp=$2
    if [[ -e $folder && ! -e $stamp ]] && [[ -n $(ls -A "$folder") ]]; then
        printf '%s\n' "error: $folder exists and was not made by this script; give another folder" >&2
        exit 2
    fi
    mkdir -p "$folder"
    touch "$stamp"
}
