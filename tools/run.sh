#!/usr/bin/env bash
# Sets up, builds and starts the program from build/src/app.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/build.sh"
app="$here/build/src/app/quenovars"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (readings are still logged)."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$app"
