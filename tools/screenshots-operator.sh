# shellcheck shell=bash disable=SC2154 # work, out, display and the rest: screenshots.sh
# What an operator sees on a 1366x768 screen, each place reached with keys
# and mouse the way an operator reaches it. Read by
# `tools/screenshots.sh --operator OUT_FOLDER`, whose functions it uses; the
# pictures go to $out only.

main="QuenovarS: quenovars"
# A USB serial adapter's stable name, as the system makes it under
# /dev/serial/by-id.
adapter=usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0

# Seconds for the program to meet a changed port: it opens the port at
# Save-Close, asks for the first value 5 s later, and gives the panel 3 s to
# answer.
notice=10

# Seconds a Test takes at most to show its answer: the panel has 3 s to
# reply, a broker on this machine answers at once.
answer_time=5

# A Mosquitto of the script's own on 127.0.0.1, on a port nothing listens
# on, its configuration in a folder of its own: $broker_port.
broker() {
  local folder="$work/broker" p
  mkdir -p "$folder"
  broker_port=''
  for p in $(shuf -i 20000-60999 -n 50); do
    if [ -z "$(ss -Htln "sport = :$p")" ]; then
      broker_port=$p
      break
    fi
  done
  [ -n "$broker_port" ] || {
    echo "screenshots: no free port for the broker" >&2
    exit 1
  }
  {
    echo "listener $broker_port 127.0.0.1"
    echo "allow_anonymous true"
    echo "persistence false"
    echo "log_dest stderr"
    # Run by root, it would drop to the mosquitto user, who cannot enter
    # the script's private folder.
    [ "$(id -u)" -ne 0 ] || echo "user root"
  } >"$folder/mosquitto.conf"
  PATH=$PATH:/usr/sbin:/usr/local/sbin mosquitto -c "$folder/mosquitto.conf" \
    >"$folder/mosquitto.log" 2>&1 &
  broker_pid=$!
  for _ in $(seq 100); do
    grep -qs ' running' "$folder/mosquitto.log" && return 0
    kill -0 "$broker_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "screenshots: the broker did not start; it said:" >&2
  cat "$folder/mosquitto.log" >&2
  exit 1
}

# Waits until the simulated panel whose log is $1 is asked for V04 again:
# the cycle's last request, after which nothing is asked for some seconds.
last_request() {
  local asked
  asked=$(grep -c ' got V04' "$1" || true)
  for _ in $(seq 300); do
    [ "$(grep -c ' got V04' "$1" || true)" -gt "$asked" ] && return 0
    sleep 0.1
  done
}

# Settings / Panel1, COM set to $1, Save-Close (Enter in a field).
panel_port() {
  keys "$main" alt+s 1
  typed "$main" "$1"
  keys "$main" Return
}

# One run as this user: a panel on COM1 that the logger reads, and a second
# one behind a USB adapter's stable name in a folder standing in for /dev.
program_folder operator
dev="$work/dev"
mkdir -p "$dev/serial/by-id"
screen 1366x768
panel "$folder/COM1"
com1_log=$sim_log
panel "$dev/serial/by-id/$adapter"
adapter_pty=$pty
program 1 env QN_DEV_DIR="$dev"
sleep "$settle"
running
picture "$out/reason-ok.png" -id "$(window "$main")"

# The mouse wheel over the chart, eight notches in; then the mouse goes
# below the chart, so that the readings under it are not shown over the
# lines.
DISPLAY=":$display" xdotool mousemove --window "$(window "$main")" 670 380 \
  click --repeat 8 --delay 300 4 mousemove --window "$(window "$main")" 670 690
sleep 1
running
picture "$out/chart-zoomed.png" -id "$(window "$main")"

# Help / About.
keys "$main" alt+h a
picture "$out/about.png" -id "$(window "About QuenovarS")"
keys "About QuenovarS" Escape

# Settings / MQTT..., the broker's host and port typed, Test connection.
broker
keys "$main" alt+s m
keys "MQTT settings" alt+h
typed "MQTT settings" 127.0.0.1
keys "MQTT settings" alt+p ctrl+a
typed "MQTT settings" "$broker_port"
keys "MQTT settings" alt+e
sleep "$answer_time"
picture "$out/mqtt-test.png" -id "$(window "MQTT settings")"
keys "MQTT settings" Escape
kill "$broker_pid"
wait "$broker_pid" 2>/dev/null || true
broker_pid=''

# Settings / Panel1: from COM to the list of ports (Tab past BAUD, ID and the
# label), opened, the adapter's line chosen.
keys "$main" alt+s 1 Tab Tab Tab Tab alt+Down Down
layered "$out/port-list.png" "$main"
# Chosen, then Test (next after the list). The line's COM is the stable
# name in the folder standing in for /dev.
keys "$main" Return Tab space
sleep "$answer_time"
picture "$out/port-test-stand-in.png" -id "$(window "$main")"
keys "$main" Escape
# The device the adapter's line leads to, typed into COM, and Test (COM,
# then past BAUD, ID, the label and the list).
keys "$main" alt+s 1
typed "$main" "$adapter_pty"
keys "$main" Tab Tab Tab Tab Tab space
sleep "$answer_time"
picture "$out/port-test.png" -id "$(window "$main")"
keys "$main" Escape

# The panel on COM1 unplugged (its link and pseudo-terminal go) in the pause
# after a cycle's last value, so that the next request is seconds away.
last_request "$com1_log"
sleep 0.5
kill "${sim_pids[0]}"
wait "${sim_pids[0]}" 2>/dev/null || true
sim_pids[0]=''
sleep 1.5
running
picture "$out/reason-unplugged.png" -id "$(window "$main")"

# COM 9: nothing of that name on this machine.
panel_port 9
sleep "$notice"
picture "$out/reason-no-device.png" -id "$(window "$main")"

# COM 2: a panel that never answers, seen once the cycle's last request has
# gone unanswered too (3 s), before the next cycle asks again (5 s).
panel "$folder/COM2" --silent
panel_port 2
sleep "$notice"
last_request "$sim_log"
sleep 4
picture "$out/reason-no-response.png" -id "$(window "$main")"
stop

# A run with alarms: V01 above its high limit, the panel answering what a
# file says. The value box blinks while the alarm waits to be
# acknowledged; its list opens with Ctrl+L; F9 acknowledges.
program_folder alarms
printf '[V01]\nhigh=30\nlow=5\ndeadband=1\ndelay=0\n[V04]\nlow=-10\n' >"$folder/quenovarsAlarms.ini"
echo 35 >"$folder/answer"
screen 1366x768
panel "$folder/COM1" --value-file "$folder/answer"
program 1
sleep "$settle"
last_request "$sim_log"
sleep 1
running
picture "$out/alarm-unacknowledged.png" -id "$(window "$main")"
keys "$main" ctrl+l
picture "$out/alarm-list.png" -id "$(window "Alarms")"
keys "Alarms" Escape
keys "$main" F9
sleep 1
picture "$out/alarm-acknowledged.png" -id "$(window "$main")"
stop

# A run with a year and a month of history behind it: a reading a minute on
# each of the 400 days before today but two (no file eleven days ago, the
# panel silent for three hours twenty days ago), the cold room once above
# its alarm limit. Graph / Range... shows 30 days, then the year; Graph /
# Report... last month's report; the same report and the year from the
# command line (the report's first page through pdftoppm).
history_days() {
  local d day
  for d in $(seq 1 400); do
    [ "$d" -eq 11 ] && continue
    day=$(date -d "-$d day" +%y%m%d)
    awk -v d="$d" -v doy="$(date -d "-$d day" +%j)" 'BEGIN {
      srand(d)
      for (m = 0; m < 1440; m++) {
        if (d == 20 && m >= 600 && m < 780) continue
        cold = 4 + 1.2 * sin(m / 229.2) + rand() * 0.6
        if (d == 33 && m >= 840 && m < 960) cold += 5
        outside = 9 + 11 * sin((doy - 110) / 58.1) + 5 * sin((m - 540) / 229.2) + rand()
        printf "\"%02d:%02d\",%.1f,%.1f,%.1f,%.1f\r\n", int(m / 60), m % 60, cold,
          21 + 1.5 * sin(m / 229.2 + d) + rand() * 0.4, outside, -18.5 + rand() * 1.5
      }
    }' >"$folder/quenovarsLog/$day.txt"
  done
}
program_folder history
printf '52,"","Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"\r\n"Cold room:","Hall:","Outside:","Freezer:"\r\n' \
  >"$folder/quenovars.ini"
printf '[V01]\nhigh=8\nlow=2\n' >"$folder/quenovarsAlarms.ini"
history_days
screen 1366x768
panel "$folder/COM1"
program 1
sleep "$settle"
running
keys "$main" alt+g r
keys "Range" alt+3
sleep 3
picture "$out/range-30-days.png" -id "$(window "Range")"
keys "Range" alt+y
sleep 5
picture "$out/range-year.png" -id "$(window "Range")"
keys "Range" Escape
keys "$main" alt+g o
keys "Report" alt+m
sleep 3
picture "$out/report-window.png" -id "$(window "Report")"
keys "Report" Escape
stop
"$folder/quenovars" --data-dir "$folder" --render-range "$(date -d '-365 day' +%F)" "$(date -d '-1 day' +%F)" \
  "$out/range-year-command.png" --size 1600x600
"$folder/quenovars" --data-dir "$folder" --report "$(date -d "$(date +%Y-%m-01) -1 month" +%F)" \
  "$(date -d "$(date +%Y-%m-01) -1 day" +%F)" "$work/report.pdf"
pdftoppm -r 80 -png -f 1 -l 1 "$work/report.pdf" "$out/report-page"

# A run by a user who may not open the port: an unprivileged user,
# with a data folder of its own, and the port's pseudo-terminal root's
# alone (mode 0600). Only root can run a program as another user.
if [ "$(id -u)" -ne 0 ]; then
  echo "screenshots: reason-permission.png needs root (the program is run as another user); not taken" >&2
  return 0
fi
nobody=65534
program_folder permission
chmod 0711 "$work"
chown -R "$nobody:$nobody" "$folder" "$runtime"
screen 1366x768
panel "$folder/COM1"
chmod 0600 "$pty"
program 1 setpriv --reuid="$nobody" --regid="$nobody" --clear-groups env USER=nobody
sleep "$settle"
running
picture "$out/reason-permission.png" -id "$(window "$main")"
stop
