#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd "${TW_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
# In CI the Debian package is built too, and its control data shown.
if [[ "${CI:-}" == true ]]; then
  rm -f tarnwick_*.deb
  cpack -G DEB >/dev/null
  dpkg -I tarnwick_*.deb
fi
