#!/usr/bin/env bash
# Installs what is missing, builds in release mode and starts Tarnwick.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${TW_BUILD_DIR:-build}/app/tarnwick" "$@"
