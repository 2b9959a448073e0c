#!/usr/bin/env bash
# port-lookup on a fresh program folder per case: the settings file it reads,
# the COMn links it finds, and the lines it prints.
set -euo pipefail
lookup=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Per case: name, the Panel1 settings file ("-" for none), COMn links to make
# in the folder (dangling ones count), and lines that must be printed. The
# lines are glob patterns; @ stands for the case's folder.
cases=(
  "no settings file" - ""
  $'com=1\nn=1\nbaud=9600\nid=\nlink=@/COM1'

  "COM 3 with its link" '"3","19200","AB","Panel1 label:"' COM3
  $'com=3\nn=3\nbaud=19200\nid=AB\ndevice=@/COM3\nlink=@/COM3\nreason='

  "a device path" '" /dev/ttyPANEL9 ","9600","","Panel1 label:"' ""
  $'com=/dev/ttyPANEL9\nn=\ndevice=/dev/ttyPANEL9\nlink=\nreason='

  "letters" '"COM1","9600","","Panel1 label:"' COM1
  $'com=COM1\nn=\ndevice=\nlink=\nreason=?*'

  "a number with no device" '"30000","9600","","Panel1 label:"' ""
  $'n=30000\ndevice=\nlink=@/COM30000\nreason=?*'

  "a line break in a setting" $'"2"," 4800 ","A\nB","Panel1 label:"' ""
  $'n=2\nbaud=4800\nid=A?B'
)

failures=0
fail() {
  echo "FAIL ($1): $2"
  failures=$((failures + 1))
}

for ((i = 0; i < ${#cases[@]}; i += 4)); do
  name=${cases[i]} settings=${cases[i + 1]} links=${cases[i + 2]} expected=${cases[i + 3]}
  dir="$root/case$i"
  mkdir "$dir"
  [ "$settings" = - ] || printf '%s\r\n' "$settings" >"$dir/quenovarsPanel1.ini"
  for link in $links; do ln -s "$dir/gone-$link" "$dir/$link"; done

  status=0
  out=$("$lookup" "$dir") || status=$?
  [ "$status" -eq 0 ] || fail "$name" "exit status $status"
  keys=$(cut -d= -f1 <<<"$out" | tr '\n' ' ')
  [ "$keys" = "com n baud id device link reason " ] || fail "$name" "keys are: $keys"
  while IFS= read -r pattern; do
    pattern=${pattern//@/$dir}
    found=
    while IFS= read -r line; do
      # shellcheck disable=SC2053 # the expected line is a pattern
      [[ $line == $pattern ]] && found=1
    done <<<"$out"
    [ -n "$found" ] || fail "$name" "no line matches '$pattern' in:"$'\n'"$out"
  done <<<"$expected"
done

# Wrong arguments: a usage message and status 2.
for args in "" "$root/none" "$root a b"; do
  status=0
  # shellcheck disable=SC2086 # the words are the arguments
  "$lookup" $args >/dev/null 2>"$root/err" || status=$?
  if [ "$status" -ne 2 ] || ! grep -q '^usage: ' "$root/err"; then
    fail "arguments '$args'" "status $status, stderr: $(cat "$root/err")"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "port-lookup: all cases pass"
