#!/usr/bin/env bash
# Configures (once) and builds into build/. Incremental the second time.
#
# Other build folders (the test command's sanitizer and fuzz builds):
#   bash tools/build.sh DIR [CMAKE_ARGUMENTS...] [--target TARGET...]
# configures DIR (a folder of the repository) with the arguments every time,
# which is quick once it exists, so that changed arguments always apply; the
# compiler comes from CXX as usual. Without a target, everything is built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"

dir=build
if [ $# -gt 0 ]; then
  dir=$1
  shift
fi
cmake_arguments=()
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --target)
      targets+=(--target "$2")
      shift 2
      ;;
    *)
      cmake_arguments+=("$1")
      shift
      ;;
  esac
done

if [ "$dir" != build ]; then
  cmake -S "$here" -B "$here/$dir" -G Ninja "${cmake_arguments[@]}" >/dev/null
elif [ ! -f "$here/build/build.ninja" ]; then
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what went wrong is shown, not every step, unless QN_BUILD_PROGRESS=1
# (the run command) asks for the steps too; a failed build fails here.
if [ "${QN_BUILD_PROGRESS:-}" = 1 ]; then
  cmake --build "$here/$dir" "${targets[@]}" -- -j"$(nproc)"
else
  cmake --build "$here/$dir" "${targets[@]}" -- -j"$(nproc)" 2>&1 |
    { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
fi
