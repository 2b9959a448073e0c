#!/usr/bin/env bash
# Our log table loader against pandas' read_csv (C engine) on the same log
# files: 4,800, 100,000 and 1,000,000 records, written by graf_bench itself so
# the files are the ones its own benchmarks load. Both are timed in process CPU
# time, each the median of several runs.
#
#   bash bench/compare_loaders.sh [BUILD_DIR]     (default: build/ of the repository)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/graf_bench
sizes=(4800 100000 1000000)
# Debian's interpreter, the one python3-pandas is for (a python3 earlier on
# PATH, such as a pyenv shim, does not see it).
py=/usr/bin/python3

if [ ! -x "$bench" ]; then
  echo "compare_loaders: no $bench; build it first:" >&2
  echo "  cmake -S $repo -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target graf_bench" >&2
  exit 1
fi

# pandas from Debian, installed once, as tools/setup.sh installs its packages.
if ! dpkg-query -W -f='${Status}' python3-pandas 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "compare_loaders: installing python3-pandas"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas >/dev/null
fi

echo "load at start: $(uptime)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

pairs=()
for n in "${sizes[@]}"; do
  file=$work/$n.txt
  if ! "$bench" --write-log="$n:$file" 2>"$work/err"; then
    cat "$work/err" >&2
    echo "compare_loaders: $bench cannot write a log (built before --write-log?)" >&2
    exit 1
  fi
  if ! "$bench" --file="$file" --benchmark_filter='^BM_LoaderFile' \
    --benchmark_format=json 2>"$work/err" >"$work/$n.json"; then
    cat "$work/err" >&2
    exit 1
  fi
  pairs+=("$n" "$file" "$work/$n.json")
done

"$py" "$repo/bench/compare_loaders.py" "${pairs[@]}"

echo "load at end:   $(uptime)"
