#!/usr/bin/env bash
# The rooms of src/ and the only include arrows allowed between them: every
# arrow points down (app -> windows -> logic -> core), no two files include
# each other, and no two classes lean on each other: X.h and X.cpp are one
# unit, and two units where each includes the other's header are a cycle even
# when no file names the other file back.
set -euo pipefail
src=${1:?usage: layers_test.sh SRC_FOLDER}
cd "$src"

declare -A allowed=(
  [core]=""
  [ui]="core"
  [log]="core"
  [panel]="core log"
  [panel/ui]="core log ui panel"
  [graph]="core"
  [graph/ui]="core ui graph"
  [print]="core"
  [print/ui]="core ui graph graph/ui print"
  [help]="core"
  [help/ui]="core ui help"
  [mqtt]="core"
  [alarm]="core"
  [alarm/ui]="core ui alarm"
  [history]="core graph alarm print"
  [history/ui]="core ui graph graph/ui alarm alarm/ui print print/ui history"
  [station]="core log panel mqtt alarm print history graph"
  [app]="core ui log panel panel/ui graph graph/ui print print/ui help help/ui mqtt alarm alarm/ui history history/ui station"
)

# A file's room: its folder under src/, or that folder's ui/ subfolder, where a
# room keeps the files that may use widgets.
room_of() {
  case $1 in
    */ui/*) echo "${1%%/*}/ui" ;;
    *) echo "${1%%/*}" ;;
  esac
}

status=0
declare -A uses=() # "unitA unitB": a file of unit A includes a header of unit B
for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort); do
  room=$(room_of "$file")
  if [ -z "${allowed[$room]+set}" ]; then
    echo "$file: room '$room' is not in the list of rooms"
    status=1
    continue
  fi
  while IFS= read -r target; do
    [ -n "$target" ] || continue
    to=$(room_of "$target")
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
    if [ "${target%.*}" != "${file%.*}" ]; then
      uses["${file%.*} ${target%.*}"]=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

for pair in "${!uses[@]}"; do
  from=${pair% *}
  to=${pair#* }
  if [[ "$from" < "$to" ]] && [ -n "${uses["$to $from"]+set}" ]; then
    echo "$from and $to lean on each other (each includes the other's header)"
    status=1
  fi
done
exit $status
