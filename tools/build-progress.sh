#!/usr/bin/env bash
# Thins ninja's progress lines ("[n/N] Building ...") to one per tenth of the
# build, or one every 30 s when a tenth takes longer, and the last one; every
# other line (a warning, an error, a failed command) is shown whole.
#
#   cmake --build DIR 2>&1 | bash tools/build-progress.sh
# (bash reads the pipe line by line as it comes; awk may wait for a block.)
shown=-1
last=$SECONDS
while IFS= read -r line; do
  if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
    n=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    tenth=$((n * 10 / total))
    if [ "$tenth" != "$shown" ] || [ "$n" = "$total" ] || [ $((SECONDS - last)) -ge 30 ]; then
      printf '%s\n' "$line"
      shown=$tenth
      last=$SECONDS
    fi
  else
    printf '%s\n' "$line"
  fi
done
