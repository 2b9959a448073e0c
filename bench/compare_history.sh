#!/usr/bin/env bash
# A year of day files (365 files of 10 s readings, as history_bench makes
# them): our summaries made from scratch against pandas' read_csv (C engine)
# of the same files, the read alone, and the read with each day's per-minute
# lowest, highest, mean and count (what a summary holds). Process CPU time;
# ours the mean of history_bench's runs, pandas the median of three.
#
#   bash bench/compare_history.sh [BUILD_DIR]     (default: build/ of the repository)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/history_bench
py=/usr/bin/python3 # Debian's interpreter, the one python3-pandas is for

if [ ! -x "$bench" ]; then
  echo "compare_history: no $bench; build it first:" >&2
  echo "  cmake --build $build --target history_bench" >&2
  exit 1
fi
if ! dpkg-query -W -f='${Status}' python3-pandas 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "compare_history: installing python3-pandas"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas >/dev/null
fi

echo "load at start: $(uptime)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-year="$work/year"
"$bench" --benchmark_filter='^BM_SummariesFromDayFiles' --benchmark_format=json >"$work/ours.json"

"$py" - "$work/year" "$work/ours.json" <<'PY'
import glob, json, statistics, sys, time
import pandas

folder, ours_json = sys.argv[1:]
files = sorted(glob.glob(folder + "/*.txt"))

def read_all():
    return [pandas.read_csv(f, header=None, engine="c") for f in files]

def per_minute():
    out = []
    for frame in read_all():
        out.append(frame.groupby(0)[[1, 2, 3, 4]].agg(["min", "max", "mean", "count"]))
    return out

def cpu_ms(job):
    runs = []
    for _ in range(3):
        start = time.process_time()
        result = job()
        runs.append((time.process_time() - start) * 1000)
    return statistics.median(runs), result

read_ms, frames = cpu_ms(read_all)
rows = sum(len(f) for f in frames)
minute_ms, _ = cpu_ms(per_minute)
with open(ours_json) as f:
    b = [x for x in json.load(f)["benchmarks"] if x.get("run_type") == "iteration"][0]
ours = b["cpu_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
print(f"{len(files)} files, {rows:,} records; pandas {pandas.__version__}")
print(f"  ours: every summary made and its file written   {ours:8.0f} ms")
print(f"  pandas read_csv of every file                   {read_ms:8.0f} ms  ({read_ms / ours:.1f}x ours)")
print(f"  pandas read_csv and per-minute min/max/mean     {minute_ms:8.0f} ms  ({minute_ms / ours:.1f}x ours)")
PY

echo "load at end:   $(uptime)"
