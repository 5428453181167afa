#!/usr/bin/env bash
# Starts the application built in $1 on a display, a session bus and an
# accessibility bus of its own, in a throwaway home with a small Downloads
# folder, and has atspi_check.py drive it through AT-SPI the way a screen
# reader would. Nothing of the user's session is touched: not the display,
# not the bus, not the settings. Exit 77 (skipped) when a tool it needs is
# missing or no X server can be started here. Arguments after the build
# folder go to atspi_check.py (--dump prints the accessible trees).
# shellcheck disable=SC2317 # the clean-up functions run from the EXIT trap
set -euo pipefail
build=${1:?usage: run_atspi_check.sh BUILD_DIR [atspi_check.py options]}
shift
here=$(cd "$(dirname "$0")" && pwd)
app="$build/app/tarnwick"
# Debian's interpreter by its path: pyatspi is a Debian package, and a
# python3 of pyenv's or a venv's earlier on PATH does not see it.
python=/usr/bin/python3

skip() {
  status=77
  echo "SKIP: $*" >&2
  exit 77
}

[[ -x "$app" ]] || { echo "no application at $app" >&2; exit 1; }
for tool in Xvfb openbox dbus-daemon; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || skip "at-spi-bus-launcher is not installed (package at-spi2-core)"
[[ -x $python ]] || skip "$python is not installed"
# Asked away from the user's buses and display, which the import must not reach.
env -u PYTHONPATH -u PYTHONHOME -u DISPLAY -u AT_SPI_BUS_ADDRESS \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tarnwick-a11y-bus \
  "$python" -c 'import pyatspi' >/dev/null 2>&1 \
  || skip "$python cannot import pyatspi (package python3-pyatspi)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-a11y.XXXXXXXX")
# Every process started here carries this in its environment, so that the
# ones the buses start on their own (the accessibility bus launcher, its bus,
# the registry) are found and ended as well.
marker="TW_A11Y_RUN=$tmp"
status=1
pids=()

gone() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  read -r -a fields <<<"${stat##*) }"
  [[ ${fields[0]} == Z ]]
}

marked_processes() {
  local dir kv
  for dir in /proc/[0-9]*; do
    [[ ${dir#/proc/} == "$$" ]] && continue
    while IFS= read -r -d '' kv; do
      if [[ $kv == "$marker" ]]; then
        echo "${dir#/proc/}"
        break
      fi
    done 2>/dev/null <"$dir/environ" || true
  done
}

parent_of() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  # After the command name, in parentheses: the state, then the parent.
  read -r -a fields <<<"${stat##*) }"
  echo "${fields[1]}"
}

# Ends the marked processes but those named in $1, children before their
# parents, so that each is reaped by its own parent where it has one.
ended=()
stop_all_but() {
  local round pid live=() parents
  for ((round = 0; round < 60; round++)); do
    mapfile -t live < <(marked_processes)
    for pid in "${!live[@]}"; do
      [[ " $1 " == *" ${live[pid]} "* ]] && unset "live[pid]"
    done
    ((${#live[@]})) || return 0
    ended+=("${live[@]}")
    parents=" "
    for pid in "${live[@]}"; do parents+="$(parent_of "$pid") "; done
    for pid in "${live[@]}"; do
      [[ $parents == *" $pid "* ]] || kill -TERM "$pid" 2>/dev/null || true
    done
    sleep 0.05
  done
  for pid in "${live[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}

cleanup() {
  trap - EXIT INT TERM
  local pid i left
  [[ -z ${check_pid:-} ]] || kill -TERM "$check_pid" 2>/dev/null || true
  # The application and what the buses started first, the display last:
  # whatever loses its display or bus midway ends in a crash, not in order.
  stop_all_but "${xvfb_pid:-} ${wm_pid:-} ${bus_pid:-}"
  stop_all_but "${xvfb_pid:-}"
  stop_all_but ""
  # Those started here are reaped here.
  for pid in "${pids[@]}"; do
    gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # The ones the session bus started belong to init by now; they are waited
  # for, so that a check for leftovers right after this finds none.
  for ((i = 0; i < 60; i++)); do
    left=0
    for pid in "${ended[@]}"; do [[ -e /proc/$pid ]] && left=1 && break; done
    ((left)) || break
    sleep 0.05
  done
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'status=130; exit' INT
trap 'status=143; exit' TERM

log="$tmp/log"
: >"$log"
show_log() {
  echo "--- output of the display, the window manager, the buses and the application:" >&2
  cat "$log" >&2
}

# The application and everything it reaches keep their files in here.
home="$tmp/home"
mkdir -p "$home"/{config,cache,data,state} "$home/Downloads/Holiday pictures" "$home/Downloads/Empty folder"
mkdir -m 0700 "$tmp/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$tmp/runtime"
unset XDG_CONFIG_DIRS XDG_DATA_DIRS XDG_SESSION_TYPE XDG_CURRENT_DESKTOP WAYLAND_DISPLAY SESSION_MANAGER
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_ACCESSIBILITY
unset PYTHONPATH PYTHONHOME
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en PYTHONDONTWRITEBYTECODE=1
# The accessibility bus launcher reads GSettings; in memory nothing is
# written and no settings daemon is started.
export GSETTINGS_BACKEND=memory
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

downloads="$home/Downloads"
# A few kinds the categories tell apart. The photo is a real one (2 by 2
# pixels) so that its preview does not take the failure path.
base64 -d >"$downloads/photo.jpg" <<'EOF'
/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19i
Z2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj
Y2NjY2NjY2P/wAARCAACAAIDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAP/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QA
FAEBAAAAAAAAAAAAAAAAAAAABf/EABQRAQAAAAAAAAAAAAAAAAAAAAD/2gAMAwEAAhEDEQA/AIAGhj//2Q==
EOF
printf '\0\0\0\x18ftypmp42' >"$downloads/clip.mp4"
printf 'shopping list\n' >"$downloads/notes.txt"
printf 'PK\5\6\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$downloads/archive.zip"
printf 'beach\n' >"$downloads/Holiday pictures/beach.txt"

# The first free display from :90 on; Xvfb says which one it took once it
# accepts connections, so nothing here guesses how long it needs.
display=
for ((n = 90; n < 190; n++)); do
  : >"$tmp/display"
  env "$marker" Xvfb ":$n" -displayfd 3 -screen 0 1280x860x24 -nolisten tcp \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  for ((i = 0; i < 200; i++)); do
    if read -r number <"$tmp/display" && [[ $number == "$n" ]]; then
      display=":$n"
      break
    fi
    gone "$xvfb" && break
    sleep 0.05
  done
  if [[ -n $display ]]; then
    xvfb_pid=$xvfb
    pids+=("$xvfb")
    break
  fi
  kill -KILL "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  # Only a display taken by another server is worth trying the next one for.
  grep -q 'already active' "$tmp/xvfb.log" || break
done
if [[ -z $display ]]; then
  status=77
  echo "SKIP: Xvfb could not start here ($(grep -v '^$' "$tmp/xvfb.log" | tail -n 1))" >&2
  exit
fi
cat "$tmp/xvfb.log" >>"$log"
export DISPLAY=$display

# Qt's dialogs take focus and come to the front the way they do for users
# only under a window manager.
env "$marker" openbox --sm-disable --startup "touch $tmp/wm-ready" >>"$log" 2>&1 &
wm_pid=$!
pids+=("$wm_pid")
for ((i = 0; i < 200; i++)); do
  [[ -e $tmp/wm-ready ]] && break
  gone "$wm_pid" && break
  sleep 0.05
done
[[ -e $tmp/wm-ready ]] || { echo "openbox did not start" >&2; show_log; exit; }

# A session bus of this run's own. It starts the accessibility bus launcher
# when the application or the check first asks for org.a11y.Bus.
cat >"$tmp/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
: >"$tmp/bus.address"
env "$marker" dbus-daemon --config-file="$tmp/session.conf" --nofork --nopidfile --print-address=3 \
  3>"$tmp/bus.address" >>"$log" 2>&1 &
bus_pid=$!
pids+=("$bus_pid")
for ((i = 0; i < 200; i++)); do
  [[ -s $tmp/bus.address ]] && break
  gone "$bus_pid" && break
  sleep 0.05
done
read -r DBUS_SESSION_BUS_ADDRESS <"$tmp/bus.address" || true
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "the session bus did not start" >&2; show_log; exit; }
export DBUS_SESSION_BUS_ADDRESS

# The accessibility bus, asked for as the application will ask for it; the
# session bus starts its launcher from the service file at-spi2-core installs.
a11y_address=$("$python" - 2>>"$log" <<'EOF'
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                      GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000)
print(reply.unpack()[0])
EOF
) || true
if [[ -z $a11y_address ]]; then
  status=77
  echo "SKIP: the session bus could not start the accessibility bus ($(grep -v '^$' "$log" | tail -n 1))" >&2
  exit
fi

env "$marker" "$app" >>"$log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

# In the background and waited for, so that a TERM (ctest's time-out, an
# interrupt) is acted on at once and not only once the check has ended.
set +e
"$python" "$here/atspi_check.py" --pid "$app_pid" "$@" &
check_pid=$!
pids+=("$check_pid")
wait "$check_pid"
status=$?
if gone "$app_pid"; then
  wait "$app_pid"
  echo "the application exited early, with status $?" >>"$log"
fi
set -e
((status == 0)) || show_log
exit
