#!/usr/bin/env bash
# Screenshots of the program on a virtual screen, at the screen sizes and
# scale factors operators use, with the simulated panel answering:
#   tools/screenshots.sh [OUT_FOLDER]        (default build/screenshots/)
# The program and the simulated panel are taken from the build folder
# (QN_BUILD_DIR, default build/). Needs Xvfb, xwd (x11-apps) and netpbm.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QN_BUILD_DIR:-$here/build}
out=${1:-$build/screenshots}
app=$build/src/app/quenovars
sim=$build/tools/panel-sim/panel-sim
# Seconds the program runs before the picture: long enough for a few
# readings to reach the chart.
settle=${QN_SCREENSHOT_SECONDS:-14}

for tool in Xvfb xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || {
    echo "screenshots: $tool is missing (packages xvfb x11-apps netpbm)" >&2
    exit 1
  }
done
for file in "$app" "$sim"; do
  [ -x "$file" ] || {
    echo "screenshots: $file is not built (targets quenovars and panel-sim)" >&2
    exit 1
  }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
xvfb_pid='' sim_pid='' app_pid=''
stop() {
  for pid in "$app_pid" "$sim_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  app_pid='' sim_pid='' xvfb_pid=''
}
trap 'stop; rm -rf "$work"' EXIT

free_display() {
  local n=99
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
  done
  echo "$n"
}

# One picture: screen size, scale factor, file name.
shoot() {
  local screen=$1 scale=$2 name=$3
  local folder="$work/$name"
  mkdir -p "$folder"
  # The program runs portable from its own folder: its settings, logs and
  # the panel's port link all live beside it.
  cp "$app" "$folder/quenovars"
  # A short sampling time so the chart fills; a label too long for its box
  # and a legend of two lines, as operators write them.
  printf '3,"","Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN\r\nBoiler flow and return, room, outside"\r\n"Boiler flow temperature:","Return:","Room:","Outside:"\r\n' \
    >"$folder/quenovars.ini"
  # The morning so far, one record every five minutes, so the chart has lines
  # to draw before the first reading of the run joins them.
  mkdir -p "$folder/quenovarsLog"
  awk -v now="$(date +%H%M)" 'BEGIN {
    end = int(now / 100) * 60 + now % 100
    for (m = (end >= 300 ? end - 300 : 0); m < end; m += 5)
      printf "\"%02d:%02d\",%.1f,%.1f,%.1f,%.1f\r\n", int(m / 60), m % 60,
        60 + 8 * sin(m / 40), 45 + 5 * sin(m / 55), 21 + sin(m / 30), -3 + 4 * sin(m / 90)
  }' >"$folder/quenovarsLog/$(date +%y%m%d).txt"

  local display
  display=$(free_display)
  Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done

  "$sim" --link "$folder/COM1" >"$folder/panel-sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do
    [ -L "$folder/COM1" ] && break
    sleep 0.1
  done

  DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    "$folder/quenovars" >"$folder/quenovars.log" 2>&1 &
  app_pid=$!
  sleep "$settle"
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "screenshots: the program ended early; its output:" >&2
    cat "$folder/quenovars.log" >&2
    exit 1
  fi
  xwd -root -silent -display ":$display" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$name.png"
  echo "screenshots: $out/$name.png ($screen, scale $scale)"
  stop
}

shoot 1920x1200 1 1920x1200-scale1
shoot 1920x1200 1.5 1920x1200-scale1.5
shoot 1920x1200 2 1920x1200-scale2
shoot 1366x768 1 1366x768-scale1
