#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# only those still missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-svg-dev qt6-pdf-dev qt6-translations-l10n
  qt6-image-formats-plugins
  libgl-dev fonts-dejavu-core shared-mime-info libarchive-dev libicu-dev libssl-dev dbus-daemon
  librsvg2-bin desktop-file-utils appstream dpkg-dev
  acl attr e2fsprogs mount
  xvfb openbox at-spi2-core gir1.2-atspi-2.0 python3-pyatspi
)
if [[ "${TW_WITH_BENCH_TOOLS:-0}" == 1 ]]; then
  packages+=(ncdu gdu time xvfb jdupes rmlint)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
