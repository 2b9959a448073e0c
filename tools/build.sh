#!/usr/bin/env bash
# Configures (once) and builds into build/. Incremental the second time.
# build/ has the Debian package's configuration (tools/package-config.sh:
# RelWithDebInfo, Debian's hardening flags), so that the test command can
# package it as it is.
#   bash tools/build.sh build [CMAKE_ARGUMENTS...] [--target TARGET...]
# configures build/ again with that configuration and the arguments first
# (the test command turns -Werror on this way).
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

# build/ is configured once and then only when arguments are given (the
# test command's -DQN_WERROR=ON; quick when nothing changed).
if [ "$dir" != build ] || [ ! -f "$here/build/build.ninja" ] || [ ${#cmake_arguments[@]} -gt 0 ]; then
  if [ "$dir" = build ]; then
    source "$here/tools/package-config.sh"
    cmake_arguments=("${package_cmake_arguments[@]}" "${cmake_arguments[@]}")
  fi
  echo "build: configuring $dir/..."
  cmake -S "$here" -B "$here/$dir" -G Ninja "${cmake_arguments[@]}" >/dev/null
fi
# Every step when QN_BUILD_PROGRESS=1 (the run command); otherwise ninja's
# progress thinned to a line per tenth of the build or per 30 s, with every
# warning and error whole. A failed build fails here.
echo "build: building $dir/${targets[*]:+ (${targets[*]//--target /})}..."
if [ "${QN_BUILD_PROGRESS:-}" = 1 ]; then
  cmake --build "$here/$dir" "${targets[@]}" -- -j"$(nproc)"
else
  cmake --build "$here/$dir" "${targets[@]}" -- -j"$(nproc)" 2>&1 |
    bash "$here/tools/build-progress.sh"
fi
