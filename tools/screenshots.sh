#!/usr/bin/env bash
# Screenshots of the program on a virtual screen, with the simulated panel
# answering:
#   tools/screenshots.sh [OUT_FOLDER]        (default build/screenshots/)
# writes the whole screen at the screen sizes and scale factors operators use
# (1920x1200 at scale 1, 1.5 and 2, and 1366x768), and the README's pictures
# into docs/screenshots/: the main window, the help window and the "Basic"
# settings dialog opened from the keyboard, and a printed page (the machine
# seen by the program has no printer, so the page goes to a PDF file, drawn
# with pdftoppm).
# The program and the simulated panel are taken from the build folder
# (QN_BUILD_DIR, default build/, where they are built first).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QN_BUILD_DIR:-$here/build}
out=${1:-$build/screenshots}
docs=$here/docs/screenshots

bash "$here/tools/setup.sh" --screenshots
if [ -z "${QN_BUILD_DIR:-}" ]; then
  bash "$here/tools/build.sh" build --target quenovars --target panel-sim
fi
app=$build/src/app/quenovars
sim=$build/tools/panel-sim/panel-sim
# Seconds the program runs before the picture: long enough for a few
# readings to reach the chart.
settle=${QN_SCREENSHOT_SECONDS:-14}

for file in "$app" "$sim"; do
  [ -x "$file" ] || {
    echo "screenshots: $file is not built (targets quenovars and panel-sim)" >&2
    exit 1
  }
done
mkdir -p "$out" "$docs"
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

# Starts the virtual screen, the simulated panel and the program, which runs
# long enough for a few readings to reach the chart: screen size, scale
# factor, run name.
start() {
  local screen=$1 scale=$2 name=$3
  folder="$work/$name"
  mkdir -p "$folder"
  # The program runs portable from its own folder: its settings, logs and
  # the panel's port link all live beside it.
  cp "$app" "$folder/quenovars"
  # A short sampling time so the chart fills; a label too long for its box
  # and a legend of two lines, as operators write them.
  printf '3,"","Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN\r\nBoiler flow and return, room, outside"\r\n"Boiler flow temperature:","Return:","Room:","Outside:"\r\n' \
    >"$folder/quenovars.ini"
  # The morning so far, one record every five minutes, so the chart has lines
  # to draw before the first reading of the run joins them (near what the
  # simulated panel answers).
  mkdir -p "$folder/quenovarsLog"
  awk -v now="$(date +%H%M)" 'BEGIN {
    end = int(now / 100) * 60 + now % 100
    for (m = (end >= 300 ? end - 300 : 0); m < end; m += 5)
      printf "\"%02d:%02d\",%.1f,%.1f,%.1f,%.1f\r\n", int(m / 60), m % 60,
        22 + 1.5 * sin(m / 40), 23.5 + 2 * sin(m / 55), 35 + 3 * sin(m / 30), -4.5 + 2 * sin(m / 90)
  }' >"$folder/quenovarsLog/$(date +%y%m%d).txt"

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

  # No print server: the program finds no printer and prints into a PDF file.
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    CUPS_SERVER="$work/no-print-server" \
    "$folder/quenovars" >"$folder/quenovars.log" 2>&1 &
  app_pid=$!
  sleep "$settle"
  running
}

running() {
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "screenshots: the program ended early; its output:" >&2
    cat "$folder/quenovars.log" >&2
    exit 1
  fi
}

# The window whose title is exactly $1.
window() {
  DISPLAY=":$display" xdotool search --sync --name "^$1\$" | head -n 1
}

# Keys typed into the window titled $1 (no window manager: focus is given).
keys() {
  local id
  id=$(window "$1")
  shift
  DISPLAY=":$display" xdotool windowfocus --sync "$id" key --delay 150 "$@"
  sleep 1
  running
}

# A picture of the whole screen, or of one window (xwd -id).
picture() {
  local file=$1
  shift
  xwd -silent -display ":$display" "$@" | xwdtopnm 2>/dev/null | pnmtopng >"$file"
  echo "screenshots: $file"
}

shoot() {
  local screen=$1 scale=$2 name=$3
  start "$screen" "$scale" "$name"
  picture "$out/$name.png" -root
  stop
}

shoot 1920x1200 1 1920x1200-scale1
shoot 1920x1200 1.5 1920x1200-scale1.5
shoot 1920x1200 2 1920x1200-scale2
shoot 1366x768 1 1366x768-scale1

# The README's pictures, on a common laptop screen.
start 1366x768 1 readme
main="QuenovarS: quenovars"
picture "$docs/main-window.png" -id "$(window "$main")"
# Graph / Print Graph (Ctrl+P), Yes to its question: with no printer, a PDF
# in quenovarsPrint/.
keys "$main" ctrl+p
keys "Quenovar MsgBox:" alt+y
for _ in $(seq 50); do
  page=$(find "$folder/quenovarsPrint" -name '*.pdf' 2>/dev/null | head -n 1 || true)
  [ -n "$page" ] && break
  sleep 0.2
done
[ -n "$page" ] || {
  echo "screenshots: no printed page in $folder/quenovarsPrint; the program said:" >&2
  cat "$folder/quenovars.log" >&2
  exit 1
}
sleep 1 # the file is complete once the program has closed it
pdftoppm -png -r 72 -singlefile "$page" "$docs/printed-page"
echo "screenshots: $docs/printed-page.png"
# Help / Help1 from the keyboard.
keys "$main" alt+h 1
picture "$docs/help.png" -id "$(window "Help:")"
# Settings / Basic from the keyboard (last: the open dialog holds the main
# window).
keys "$main" alt+s b
picture "$docs/settings.png" -id "$(window "User settings:")"
stop
