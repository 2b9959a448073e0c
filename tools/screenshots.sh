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
#   tools/screenshots.sh --operator OUT_FOLDER
# writes, into OUT_FOLDER only, what an operator sees on a 1366x768 screen
# when reaching each place with keys and mouse: the panel editor's list of
# serial devices and its Test, the reason line for each state of the port
# (readings coming, no such device, permission denied, adapter unplugged, no
# answer), Help / About, the MQTT settings after "Test connection" with a
# broker of the script's own, and the chart zoomed in with the mouse wheel.
# The program and the simulated panel are taken from the build folder
# (QN_BUILD_DIR, default build/, where they are built first).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QN_BUILD_DIR:-$here/build}
operator=''
if [ "${1:-}" = --operator ]; then
  operator=1
  [ -n "${2:-}" ] || {
    echo "usage: tools/screenshots.sh --operator OUT_FOLDER" >&2
    exit 2
  }
  out=$2
else
  out=${1:-$build/screenshots}
fi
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
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
xvfb_pid='' app_pid='' broker_pid=''
sim_pids=()
# Everything started here ends with the script, however it ends.
stop() {
  quit_program
  for pid in "$app_pid" "${sim_pids[@]}" "$broker_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  app_pid='' broker_pid='' xvfb_pid=''
  sim_pids=()
}
# The program ends as an operator ends it (open lists and dialogs closed,
# then Quit, Ctrl+Q), so that it lets go of its port and the port's lock
# files. If it does not, it is stopped, and the lock files that name it are
# removed.
quit_program() {
  [ -n "$app_pid" ] || return 0
  if kill -0 "$app_pid" 2>/dev/null; then
    local id
    DISPLAY=":$display" xdotool key --delay 200 Escape Escape Escape 2>/dev/null || true
    id=$(DISPLAY=":$display" xdotool search --name "^QuenovarS: " 2>/dev/null | head -n 1 || true)
    [ -z "$id" ] || DISPLAY=":$display" xdotool windowfocus --sync "$id" key ctrl+q 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    local lock
    for lock in /run/lock/LCK..* /run/lock/quenovars-port-*.lock /tmp/LCK..* /tmp/quenovars-port-*.lock; do
      [ -f "$lock" ] && [ "$(head -n 1 "$lock" 2>/dev/null)" = "$app_pid" ] && rm -f "$lock"
    done
  fi
  wait "$app_pid" 2>/dev/null || true
  app_pid=''
}
trap 'stop; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Every run copies the program from here: one build for every picture, even
# when the build folder is built again meanwhile.
cp "$app" "$work/quenovars"
app=$work/quenovars

free_display() {
  local n=99
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
  done
  echo "$n"
}

# The program's own folder for run $1 (it runs portable from there: its
# settings, logs and the panel's port link all live beside it), with a short
# sampling time so the chart fills, and the morning so far in today's log.
program_folder() {
  folder="$work/$1"
  mkdir -p "$folder"
  # Its home, runtime and temporary files (the socket that raises a running
  # logger, the sound system's client files) go with the script's folder.
  runtime="$work/$1-runtime"
  mkdir -m 0700 "$runtime"
  cp "$app" "$folder/quenovars"
  # A label too long for its box and a legend of two lines, as operators
  # write them.
  printf '3,"","Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN\r\nBoiler flow and return, room, outside"\r\n"Boiler flow temperature:","Return:","Room:","Outside:"\r\n' \
    >"$folder/quenovars.ini"
  # One record every five minutes, so the chart has lines to draw before the
  # first reading of the run joins them (near what the simulated panel
  # answers).
  mkdir -p "$folder/quenovarsLog"
  awk -v now="$(date +%H%M)" 'BEGIN {
    end = int(now / 100) * 60 + now % 100
    for (m = (end >= 300 ? end - 300 : 0); m < end; m += 5)
      printf "\"%02d:%02d\",%.1f,%.1f,%.1f,%.1f\r\n", int(m / 60), m % 60,
        22 + 1.5 * sin(m / 40), 23.5 + 2 * sin(m / 55), 35 + 3 * sin(m / 30), -4.5 + 2 * sin(m / 90)
  }' >"$folder/quenovarsLog/$(date +%y%m%d).txt"
}

# The virtual screen, of size $1 (no window manager: windows have no frames).
screen() {
  display=$(free_display)
  Xvfb ":$display" -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb-$display.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
}

# A simulated panel linked as $1, with the further options given; waits
# until it says it is ready. Its pseudo-terminal is in $pty, what it got and
# sent in $sim_log.
panel() {
  local link=$1
  shift
  local log
  log="$work/panel-sim-${#sim_pids[@]}.log"
  "$sim" --link "$link" "$@" >"$log" 2>&1 &
  sim_pids+=($!)
  sim_log=$log
  for _ in $(seq 50); do
    grep -qs 'ready on' "$log" && break
    sleep 0.1
  done
  [ -L "$link" ] || {
    echo "screenshots: the simulated panel did not link $link; it said:" >&2
    cat "$log" >&2
    exit 1
  }
  pty=$(readlink -f "$link")
}

# The program from $folder at scale factor $1, run by the command given
# before it (none: by this user), which passes its environment on.
program() {
  local scale=$1
  shift
  # No print server: the program finds no printer and prints into a PDF file.
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    CUPS_SERVER="$work/no-print-server" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" TMPDIR="$runtime" \
    "$@" "$folder/quenovars" >"$work/quenovars-$(basename "$folder").log" 2>&1 &
  app_pid=$!
}

# The program running long enough for a few readings to reach the chart,
# with the simulated panel on COM1: screen size, scale factor, run name.
start() {
  local screen=$1 scale=$2 name=$3
  program_folder "$name"
  screen "$screen"
  panel "$folder/COM1"
  program "$scale"
  sleep "$settle"
  running
}

running() {
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "screenshots: the program ended early; its output:" >&2
    cat "$work/quenovars-$(basename "$folder").log" >&2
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

# Text typed into the window titled $1, where its focus is.
typed() {
  local id
  id=$(window "$1")
  DISPLAY=":$display" xdotool windowfocus --sync "$id" type --delay 60 "$2"
  sleep 0.5
  running
}

# A picture of the whole screen, or of one window (xwd -id).
picture() {
  local file=$1
  shift
  xwd -silent -display ":$display" "$@" | xwdtopnm 2>/dev/null | pnmtopng >"$file"
  echo "screenshots: $file"
}

# A picture of the window titled $2 with every window open above it, such
# as an open list (the screen read as a whole leaves windows other than the
# first one black, so each is read by itself and laid over the others).
layered() {
  local file=$1 base x y w h id geometry
  base=$(window "$2")
  read -r x y w h < <(DISPLAY=":$display" xwininfo -id "$base" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
         /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  xwd -silent -display ":$display" -root | xwdtopnm 2>/dev/null >"$work/layered.pnm"
  # Children of the root, topmost first: laid bottom to top.
  DISPLAY=":$display" xwininfo -root -children |
    awk '/^ +0x[0-9a-f]+ / {print $1}' | tac | while read -r id; do
    DISPLAY=":$display" xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
    geometry=$(DISPLAY=":$display" xwininfo -id "$id" |
      awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    xwd -silent -display ":$display" -id "$id" | xwdtopnm 2>/dev/null >"$work/layer.pnm" ||
      continue
    # shellcheck disable=SC2086 # x and y
    pnmpaste "$work/layer.pnm" $geometry "$work/layered.pnm" >"$work/layered-next.pnm" 2>/dev/null &&
      mv "$work/layered-next.pnm" "$work/layered.pnm"
  done
  pnmcut -left "$x" -top "$y" -width "$w" -height "$h" "$work/layered.pnm" | pnmtopng >"$file"
  echo "screenshots: $file"
}

shoot() {
  local screen=$1 scale=$2 name=$3
  start "$screen" "$scale" "$name"
  picture "$out/$name.png" -root
  stop
}

if [ -n "$operator" ]; then
  # shellcheck source=tools/screenshots-operator.sh
  . "$here/tools/screenshots-operator.sh"
  exit 0
fi

mkdir -p "$docs"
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
  cat "$work/quenovars-readme.log" >&2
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
