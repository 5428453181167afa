#!/usr/bin/env bash
# Lists every text the code looks up that has no finished Chinese translation,
# and every translation that lost a placeholder of its English key. Builds only
# the one test that checks this, in the given build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TW_BUILD_DIR:-build}}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" --target tst_translations -j2
QT_QPA_PLATFORM=offscreen "$build/tests/tst_translations" "${@:2}"
