#!/usr/bin/env bash
# The rooms of src/ and the only include arrows allowed between them: every
# arrow points down (app -> windows -> logic -> core), and no two files
# include each other.
set -euo pipefail
src=${1:?usage: layers_test.sh SRC_FOLDER}
cd "$src"

declare -A allowed=(
  [core]=""
  [ui]="core"
  [log]="core"
  [panel]="core log ui"
  [graph]="core ui"
  [print]="core ui graph"
  [help]="core ui"
  [mqtt]="core"
  [app]="core ui log panel graph print help mqtt"
)

status=0
for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort); do
  room=${file%%/*}
  if [ -z "${allowed[$room]+set}" ]; then
    echo "$file: room '$room' is not in the list of rooms"
    status=1
    continue
  fi
  while IFS= read -r target; do
    [ -n "$target" ] || continue
    to=${target%%/*}
    if [ "$target" = "$to" ]; then
      echo "$file: #include \"$target\" does not name its room"
      status=1
    elif [ "$to" != "$room" ] && [[ " ${allowed[$room]} " != *" $to "* ]]; then
      echo "$file: $room may not include $target"
      status=1
    elif [ -f "$target" ] && grep -q "^#include \"$file\"" "$target"; then
      echo "$file and $target include each other"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
exit $status
