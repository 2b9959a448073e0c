#!/usr/bin/env bash
# The program's command line, run for real: exit codes, what it prints, the
# autostart entry under a throwaway XDG_CONFIG_HOME, and that a wrong line
# starts nothing and writes nothing.
set -uo pipefail
app=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/share HOME=$root/home
# The sockets of the loggers this test ends stay in its own folder.
export TMPDIR=$root/tmp
mkdir -p "$HOME" "$TMPDIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Per case: arguments (one line each), expected exit code, a pattern stdout
# must match, a pattern stderr must match ("" for empty).
cases=(
  --help 0 '*--data-dir <dir>*--autostart <on|off>*--offscreen*--service*--list-ports*--legacy-encoding <name>*' ''
  --version 0 "quenovars $version" ''
  -v 0 "quenovars $version" ''
  --frobnicate 2 '' "*Unknown option 'frobnicate'*"
  $'--autostart\nmaybe' 2 '' "*--autostart takes on or off, not 'maybe'*"
  --autostart 2 '' '*autostart*'
  --data-dir 2 '' '*data-dir*'
  stray 2 '' "*Unexpected argument 'stray'*"
  $'--legacy-encoding\ncp-nonesuch' 2 '' "*--legacy-encoding: 'cp-nonesuch' is not a code page*"
  $'--legacy-encoding\ncp-nonesuch\n--autostart\non' 2 '' "*'cp-nonesuch' is not a code page*"
  $'--service\n--offscreen' 2 '' '*--service goes alone (with --data-dir and --legacy-encoding at most).*'
  $'--service\n--autostart\non' 2 '' '*--service goes alone*'
)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  mapfile -t args <<<"${cases[i]}"
  want_rc=${cases[i + 1]} want_out=${cases[i + 2]} want_err=${cases[i + 3]}
  name="${args[*]}"
  data="$root/data-$i"
  mkdir "$data"
  out=$(timeout 20 "$app" --data-dir "$data" "${args[@]}" 2>"$root/err")
  rc=$?
  err=$(cat "$root/err")
  [ "$rc" = "$want_rc" ] || fail "$name: exit code $rc, not $want_rc"
  if [ -z "$want_out" ]; then
    [ -z "$out" ] || fail "$name: printed '$out'"
  else
    # shellcheck disable=SC2053
    [[ $out == $want_out ]] || fail "$name: stdout '$out' is not '$want_out'"
  fi
  if [ -z "$want_err" ]; then
    [ -z "$err" ] || fail "$name: stderr '$err'"
  else
    # shellcheck disable=SC2053
    [[ $err == $want_err ]] || fail "$name: stderr '$err' is not '$want_err'"
  fi
  [ -z "$(ls -A "$data")" ] || fail "$name: wrote into the data folder: $(ls -A "$data")"
done
[ ! -e "$XDG_CONFIG_HOME" ] || fail "an option other than --autostart wrote $XDG_CONFIG_HOME"

# --autostart on writes the entry that starts this executable, off removes it.
entry=$XDG_CONFIG_HOME/autostart/quenovars.desktop
out=$("$app" --autostart on) || fail "--autostart on: exit code $?"
[[ $out == *"autostart: on"*"$entry"* ]] || fail "--autostart on said '$out'"
[ -f "$entry" ] || fail "--autostart on did not write $entry"
grep -qx "Exec=$(readlink -f "$app")" "$entry" || fail "entry: $(cat "$entry")"
grep -qx 'Type=Application' "$entry" || fail "entry has no Type: $(cat "$entry")"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate found fault with the entry"
fi
# With --legacy-encoding the entry starts the program reading files alike.
"$app" --autostart on --legacy-encoding windows-1250 >/dev/null || fail "--autostart on --legacy-encoding: exit code $?"
grep -qx "Exec=$(readlink -f "$app") --legacy-encoding windows-1250" "$entry" ||
  fail "entry with --legacy-encoding: $(cat "$entry")"
out=$("$app" --autostart off) || fail "--autostart off: exit code $?"
[[ $out == *"autostart: off"*"$entry"*removed* ]] || fail "--autostart off said '$out'"
[ ! -e "$entry" ] || fail "--autostart off left $entry"
out=$("$app" --autostart off) || fail "--autostart off again: exit code $?"
[[ $out == *"already off"* ]] || fail "--autostart off again said '$out'"

# A file where the autostart folder should be: said on stderr, exit code 1.
rm -rf "$XDG_CONFIG_HOME" && touch "$XDG_CONFIG_HOME"
"$app" --autostart on >/dev/null 2>"$root/err"
rc=$?
[ "$rc" = 1 ] || fail "--autostart on into a file: exit code $rc"
grep -q "cannot" "$root/err" || fail "--autostart on into a file said '$(cat "$root/err")'"
rm -f "$XDG_CONFIG_HOME"

# --offscreen says so, runs, and keeps its files in --data-dir (created).
data=$root/new/data
timeout 8 "$app" --offscreen --data-dir "$data" >"$root/out" 2>"$root/err"
rc=$?
[ "$rc" = 124 ] || fail "--offscreen: ended by itself with $rc: $(cat "$root/err")"
grep -q "offscreen platform" "$root/out" || fail "--offscreen said '$(cat "$root/out")'"
[ -d "$data" ] || fail "--offscreen did not create $data"

# Without any display: the same, with its own message.
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
 timeout 8 "$app" --data-dir "$root/nodisplay" >"$root/out" 2>"$root/err")
rc=$?
[ "$rc" = 124 ] || fail "no display: ended by itself with $rc: $(cat "$root/err")"
grep -q "no display found" "$root/out" || fail "no display said '$(cat "$root/out")'"

# While a logger runs on a folder, the options that answer and end take no
# lock and work on that folder as usual.
data=$root/running
"$app" --offscreen --data-dir "$data" >/dev/null 2>&1 &
logger=$!
for _ in $(seq 100); do
  [ -s "$data/quenovars.lock" ] && break
  sleep 0.1
done
lock=$(cat "$data/quenovars.lock" 2>/dev/null)
[ "$(head -n 1 <<<"$lock")" = "$logger" ] || fail "the logger's lock says '$lock'"
printf '"09:07",23.5,24.1,0,22.75\r\n"09:08",23.6,24.0,0,22.8\r\n' >"$root/day.txt"
mkdir -p "$data/quenovarsLog"
cp "$root/day.txt" "$data/quenovarsLog/261213.txt"
for line in --version --help --list-ports $'--autostart\non' $'--autostart\noff' \
  $'--render\n'"$root/day.txt"$'\n'"$root/day.png" \
  $'--export\n2026-12-13\n2026-12-13\n'"$root/day.csv"; do
  mapfile -t args <<<"$line"
  timeout 20 "$app" --data-dir "$data" "${args[@]}" >/dev/null 2>"$root/err" ||
    fail "${args[*]} while a logger runs: exit code $?: $(cat "$root/err")"
done
[ -s "$root/day.png" ] || fail "--render while a logger runs wrote no image"
[ "$(wc -l <"$root/day.csv")" = 3 ] || fail "--export while a logger runs: $(cat "$root/day.csv")"
[ "$(cat "$data/quenovars.lock" 2>/dev/null)" = "$lock" ] || fail "the logger's lock changed"
kill -0 "$logger" 2>/dev/null || fail "the logger ended"
kill "$logger"
wait "$logger" 2>/dev/null

# --list-ports on a folder standing in for /dev (QN_DEV_DIR): one line per
# device, the data folder's COMn links first; exit 0 also with none, and the
# data folder is neither made nor written.
dev=$root/dev data=$root/ports
mkdir -p "$dev/serial/by-id" "$data"
out=$(QN_DEV_DIR=$dev "$app" --list-ports --data-dir "$root/no-such-folder") ||
  fail "--list-ports with no port: exit code $?"
[ "$out" = "no serial ports found" ] || fail "--list-ports with no port said '$out'"
[ ! -e "$root/no-such-folder" ] || fail "--list-ports made its data folder"
touch "$dev/ttyUSB0" "$dev/ttyS0"
ln -s ../../ttyUSB0 "$dev/serial/by-id/usb-FTDI_FT232R-if00-port0"
ln -s "$dev/ttyS0" "$data/COM4"
ln -s "$dev/nowhere" "$data/COM5"
out=$(QN_DEV_DIR=$dev "$app" --list-ports --data-dir "$data") || fail "--list-ports: exit code $?"
want=$(printf '%s\t%s\t-\t-\t-\n' COM4 "$dev/ttyS0" - "$dev/ttyS0" \
  "$dev/serial/by-id/usb-FTDI_FT232R-if00-port0" "$dev/ttyUSB0")
[ "$out" = "$want" ] || fail "--list-ports said '$out', not '$want'"
[ "$(ls -A "$data")" = "$(printf 'COM4\nCOM5')" ] || fail "--list-ports wrote into $data"

[ "$failures" = 0 ] || exit 1
echo "cli: all cases passed"
