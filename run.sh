#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the program.
#   ./run.sh            the demo: station directory ./station with the sample files, the TNC
#                       simulator on a pseudo-terminal as the TNC
#   ./run.sh ARGS...    a real TNC: the program in ./station (or $QVRX_STATION) with ARGS,
#                       e.g. ./run.sh --com1 /dev/ttyUSB0
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

needs_display=1
for a in "$@"; do
  case $a in --help | -h | --version) needs_display=0 ;; esac
done
if [ "$needs_display" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'EOF'
run.sh: no display ($DISPLAY and $WAYLAND_DISPLAY are empty), so the program cannot open its
windows. Start it on a desktop, or on a virtual display:
    xvfb-run -a -s "-screen 0 1280x1024x24" ./run.sh
(package xvfb), or without any display at all: QT_QPA_PLATFORM=offscreen ./run.sh
EOF
  exit 1
fi

source scripts/setup.sh
qvrx_install_packages
qvrx_build

# Marks a station whose QVRX.INI is the demo's (made-up MYCALL, port COM2).
demo_mark=.demo-settings

# Copies the files of folder $1 that are not in folder $2 yet; files already there are never
# replaced. data/station holds a new station's files (no callsign in them), data/demo the
# demo's settings, lists and texts (the made-up DL1AAA and its neighbours).
copy_samples() {
  local f
  for f in "$1"/*; do
    [ -e "$2/${f##*/}" ] || cp "$f" "$2/"
  done
}

# Leaving the demo for a real TNC: the demo's settings, and each of its texts and lists still
# as the demo brought it, are kept as NAME.demo; the station's own samples take their place,
# so that no made-up callsign goes on the air. Files changed since stay as they are.
leave_demo() {
  local f name kept=""
  mv "$1/QVRX.INI" "$1/QVRX.INI.demo"
  for f in "$top"/data/demo/*; do
    name=${f##*/}
    [ "$name" = QVRX.INI ] && continue
    if cmp -s "$f" "$1/$name"; then
      mv "$1/$name" "$1/$name.demo"
      [ -e "$top/data/station/$name" ] && cp "$top/data/station/$name" "$1/"
      kept="$kept $name"
    fi
  done
  rm -f "$1/$demo_mark"
  echo "The demo settings are kept as $1/QVRX.INI.demo; the program now asks for"
  echo "the port and your callsign (MYCALL)."
  [ -z "$kept" ] || echo "The demo's files$kept are kept as NAME.demo; the samples of data/station/"
  [ -z "$kept" ] || echo "take their place."
}

# --help and --version only print.
[ "$needs_display" = 1 ] || exec "$QVRX_BUILD/quorvex" "$@"

if [ $# -gt 0 ]; then
  station=${QVRX_STATION:-$top/station}
  if [ ! -d "$station" ]; then
    mkdir -p "$station"
    copy_samples "$top/data/station" "$station"
    echo "New station directory $station with the sample files from data/station/."
  fi
  if [ -e "$station/$demo_mark" ] && [ -e "$station/QVRX.INI" ]; then
    leave_demo "$station"
  fi
  cd "$station"
  exec "$QVRX_BUILD/quorvex" "$@"
fi

station=$top/station
link=$station/tnc-pty
mkdir -p "$station"
if [ ! -e "$station/QVRX.INI" ] && [ -e "$top/data/demo/QVRX.INI" ]; then
  touch "$station/$demo_mark"
  copy_samples "$top/data/demo" "$station"
fi
copy_samples "$top/data/station" "$station"

# A symlink left behind by a simulator that was killed would be taken for the new one.
[ -L "$link" ] && rm -f "$link"
"$QVRX_BUILD/quorvex-tncsim" --scenario "$top/data/demo.scn" --link "$link" --no-stdin \
  >"$station/tncsim.log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  [ -L "$link" ] && break
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "run.sh: the TNC simulator did not start:" >&2
    cat "$station/tncsim.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -L "$link" ]; then
  echo "run.sh: the TNC simulator made no $link within 10 s" >&2
  exit 1
fi

echo "TNC simulator on $(readlink "$link") ($link), demo scenario data/demo.scn"
cd "$station"
# Every COM name leads to the simulator, whichever port the settings name.
rc=0
"$QVRX_BUILD/quorvex" --com1 "$link" --com2 "$link" --com3 "$link" --com4 "$link" || rc=$?
exit "$rc"
