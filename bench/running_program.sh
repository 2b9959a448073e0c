#!/usr/bin/env bash
# The running program with a long day: the program (offscreen) and the
# simulated panel from a build folder, today's day file holding RECORDS
# records written by graf_bench, sampling every 3 seconds. Reports the
# processor time of each reading (from the wake-up that brings the panel's
# reply to the wait after the chart's repaint, as the program measures it with
# QN_CYCLE_COST set: median and largest), all the processor time per measuring
# cycle (from the first record of the run to the last: the readings, and the
# counter's ticks and the panel's requests between them), and the resident
# memory (now and at its peak).
#
#   bash bench/running_program.sh [BUILD_DIR [RECORDS [CYCLES]]]
#       (defaults: build/ of the repository, 100000 records, 5 cycles)
# The build folder needs the targets quenovars, panel-sim and graf_bench.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
records=${2:-100000}
cycles=${3:-5}
app=$build/src/app/quenovars
sim=$build/tools/panel-sim/panel-sim
bench=$build/bench/graf_bench
for file in "$app" "$sim" "$bench"; do
  [ -x "$file" ] || {
    echo "running_program: $file is not built" >&2
    exit 1
  }
done

work=$(mktemp -d)
sim_pid='' app_pid=''
trap 'kill $app_pid $sim_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
cp "$app" "$work/quenovars"
printf '3,"","Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN"\r\n"A","B","C","D"\r\n' >"$work/quenovars.ini"
mkdir -p "$work/quenovarsLog"
day=$work/quenovarsLog/$(date +%y%m%d).txt
"$bench" --write-log="$records:$day"
"$sim" --link "$work/COM1" >"$work/panel-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  [ -L "$work/COM1" ] && break
  sleep 0.1
done

lines() { wc -l <"$day"; }
# utime + stime of the program, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# A cycle takes about 11 s at this sampling time (3 s, then the four
# requests 2 s apart and the auto-print check).
wait_for_lines() {
  local want=$1 seconds=$((20 * ($1 - $(lines))))
  for _ in $(seq $((seconds * 10))); do
    [ "$(lines)" -ge "$want" ] && return 0
    sleep 0.1
  done
  echo "running_program: $want lines not reached within $seconds s" >&2
  exit 1
}

echo "load at start: $(uptime)"
start_lines=$(lines)
QN_CYCLE_COST=1 "$work/quenovars" >"$work/quenovars.log" 2>&1 &
app_pid=$!
wait_for_lines $((start_lines + 1))
first_ticks=$(ticks)
wait_for_lines $((start_lines + 1 + cycles))
last_ticks=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((last_ticks - first_ticks)) -v hz="$hz" -v c="$cycles" -v n="$records" \
  'BEGIN { printf "%d records: %.1f ms of processor time per cycle, ticks included (%d cycles)\n", n, 1000 * t / hz / c, c }'
# The first reading of the run also draws the window for the first time.
sed -n 's/^cycle cost: \([0-9.]*\) ms$/\1/p' "$work/quenovars.log" | tail -n +2 | sort -n |
  awk -v n="$records" '{ v[NR] = $1 } END {
    if (NR == 0) { print "running_program: the program reported no reading" > "/dev/stderr"; exit 1 }
    printf "%d records: %.2f ms of processor time per reading (median of %d; largest %.2f)\n",
      n, v[int((NR + 1) / 2)], NR, v[NR] }'
grep -E 'VmRSS|VmHWM' "/proc/$app_pid/status" | tr -s ' \t' ' '
echo "load at end: $(uptime)"
