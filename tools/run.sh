#!/usr/bin/env bash
# Sets up, builds and starts the program from build/src/app. When nothing
# answers on the configured panel port, a simulated panel is started and
# linked as that port beside the program, and stopped when the program ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
echo "run: building the program, the simulated panel and the port lookup..."
QN_BUILD_PROGRESS=1 bash "$here/tools/build.sh" build \
  --target quenovars --target panel-sim --target port-lookup
app_dir="$here/build/src/app"
app="$app_dir/quenovars"
sim="$here/build/tools/panel-sim/panel-sim"
lookup="$here/build/tools/port-lookup/port-lookup"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (readings are still logged)."
  export QT_QPA_PLATFORM=offscreen
fi

# The panel port as the program would find it, from the program's own lookup
# (tools/port-lookup, built just above): key=value lines, each cut
# at its first '=' so that no value is lost or evaluated.
echo "run: looking up the panel port..."
lookup_out=$("$lookup" "$app_dir")
n='' baud='' id='' device=''
while IFS= read -r line; do
  value=${line#*=}
  case ${line%%=*} in
    n) n=$value ;;
    baud) baud=$value ;;
    id) id=$value ;;
    device) device=$value ;;
  esac
done <<<"$lookup_out"

# Sends a request for V01 and waits a moment for any byte back.
answers() {
  local dev=$1
  [ -e "$dev" ] || return 1 # a link whose device is gone
  [ -r "$dev" ] && [ -w "$dev" ] || return 0 # the program will say why it cannot open it
  stty -F "$dev" "${baud:-9600}" clocal raw -echo 2>/dev/null || return 1
  local reply
  reply=$(timeout 2 bash -c 'exec 3<>"$1"; printf "%sV01\r" "$2" >&3; head -c 1 <&3' \
    _ "$dev" "$id" 2>/dev/null | od -An -tx1 | tr -d ' \n') || true
  [ -n "$reply" ]
}

sim_pid=
if [ -n "$n" ]; then
  if [ -n "$device" ] && answers "$device"; then
    echo "run: COM$n is $device."
  else
    echo "run: no panel answers on COM$n${device:+ ($device)}; starting the simulated panel as $app_dir/COM$n."
    sim_args=(--link "$app_dir/COM$n")
    [ -n "$id" ] && sim_args+=(--id "$id")
    "$sim" "${sim_args[@]}" >"$app_dir/panel-sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 50); do
      [ -L "$app_dir/COM$n" ] && break
      sleep 0.1
    done
    echo "run: the simulated panel logs to $app_dir/panel-sim.log."
  fi
fi

echo "run: starting the program..."
if [ -z "$sim_pid" ]; then
  exec "$app"
fi
stop_sim() { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
trap stop_sim EXIT
# The program runs in the background so that a signal to this script ends it
# (and the simulator) at once instead of after the program exits by itself.
"$app" &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; exit 130' INT TERM
wait "$app_pid"
