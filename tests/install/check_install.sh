#!/usr/bin/env bash
# Installs the build given as $1 into a temporary prefix, checks that every
# file lands where desktops look for it, and validates the desktop entry and
# the AppStream metainfo as distributions do. Exit 77 (skipped) when the
# validators are not installed (packages desktop-file-utils and appstream).
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

if [[ ! -w "$build" ]]; then
  echo "SKIP: cmake --install writes its manifest into $build, which this user cannot write"
  exit 77
fi

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
expect() {
  if [[ ! -s "$prefix/$1" ]]; then
    echo "missing: $1"
    status=1
  fi
}
expect bin/tarnwick
expect bin/tarnwick-scan
expect bin/tarnwick-clean
expect share/applications/tarnwick.desktop
expect share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
expect share/icons/hicolor/scalable/apps/tarnwick.svg
expect share/man/man1/tarnwick-scan.1.gz
expect share/man/man1/tarnwick-clean.1.gz
if command -v rsvg-convert >/dev/null; then
  for size in 16 24 32 48 64 128 256; do
    expect "share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
  done
fi

desktop="$prefix/share/applications/tarnwick.desktop"
desktop-file-validate "$desktop" || status=1
# The menu starts what was installed, under the names the entry gives.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ -x "$prefix/bin/$exec_name" ]] || { echo "Exec=$exec_name is not an installed program"; status=1; }
[[ -e "$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ]] || { echo "Icon=$icon_name is not installed"; status=1; }

metainfo="$prefix/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || status=1
grep -q '<launchable type="desktop-id">tarnwick.desktop</launchable>' "$metainfo" \
  || { echo "the metainfo does not launch tarnwick.desktop"; status=1; }

for page in tarnwick-scan tarnwick-clean; do
  # Every option of the tool's help is in its manual page.
  for option in $("$prefix/bin/$page" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    # grep reads to the end: with pipefail, grep -q leaving early would fail
    # the pipe (SIGPIPE) as soon as the page outgrows one write.
    zcat "$prefix/share/man/man1/$page.1.gz" | sed 's/\\-/-/g' | grep -- "$option" >/dev/null \
      || { echo "$page.1 does not document $option"; status=1; }
  done
done

exit $status
