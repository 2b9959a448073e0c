#!/usr/bin/env bash
# A year of day files (365 files of 10 s readings, as history_bench makes
# them): our summaries made from scratch against pandas' read_csv (C engine)
# of the same files, the read alone, and the read with each day's per-minute
# lowest, highest, mean and count (what a summary holds). Process CPU time;
# ours the mean of history_bench's runs, pandas the median of three.
#
# Then the program itself: `quenovars --render-range` of the whole year into
# a PNG, a whole process from start to exit, once with no summaries yet
# (cold) and once with them (warm), wall clock and CPU, against pandas'
# read_csv of the same files in its own process (the interpreter's start and
# pandas' import not counted): five rounds of the three in turn, medians, and
# the lowest and highest ratio of a round.
#
#   bash bench/compare_history.sh [BUILD_DIR]     (default: build/ of the repository)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/history_bench
program=$build/src/app/quenovars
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
mkdir -p "$work/data" "$work/run"
chmod 700 "$work/run"
ln -s "$work/year" "$work/data/quenovarsLog"
"$bench" --benchmark_filter='^BM_SummariesFromDayFiles' --benchmark_format=json >"$work/ours.json"

# numpy's worker threads spin beside read_csv and would count as its CPU: one.
OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 \
  "$py" - "$work/year" "$work/ours.json" "$program" "$work" <<'PY'
import glob, json, os, resource, shutil, statistics, subprocess, sys, time
import pandas

folder, ours_json, program, work = sys.argv[1:]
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

def wall_ms(job):
    start = time.perf_counter()
    job()
    return (time.perf_counter() - start) * 1000

env = dict(os.environ, XDG_RUNTIME_DIR=work + "/run", QT_QPA_PLATFORM="offscreen")
summaries = folder + "/.summary"
days = sorted(os.path.basename(f)[:6] for f in files)
first = "20" + days[0][:2] + "-" + days[0][2:4] + "-" + days[0][4:6]
last = "20" + days[-1][:2] + "-" + days[-1][2:4] + "-" + days[-1][4:6]

def render(cold):
    if cold:
        shutil.rmtree(summaries, ignore_errors=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([program, "--data-dir", work + "/data", "--render-range", first, last,
                    work + "/year.png"], env=env, check=True)
    wall = (time.perf_counter() - start) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
    return wall, cpu

# A shared machine's speed drifts over seconds: pandas' read and ours take
# turns, five rounds, and each round's ratio is of the same moment.
rounds = []
for _ in range(5):
    read_wall = wall_ms(read_all)
    rounds.append((read_wall, render(True), render(False)))
read_wall = statistics.median(r[0] for r in rounds)
for i, name in ((1, "no summaries yet"), (2, "with summaries  ")):
    wall = statistics.median(r[i][0] for r in rounds)
    cpu = statistics.median(r[i][1] for r in rounds)
    ratios = sorted(r[0] / r[i][0] for r in rounds)
    print(f"  quenovars --render-range of the year, {name}: {wall:6.0f} ms wall, {cpu:6.0f} ms CPU;"
          f" pandas read_csv {read_wall / wall:5.1f}x its wall (rounds {ratios[0]:.1f}x to"
          f" {ratios[-1]:.1f}x), {read_ms / cpu:5.1f}x its CPU")
print(f"  (pandas read_csv of every file: {read_wall:.0f} ms wall, {read_ms:.0f} ms CPU)")
PY

echo "load at end:   $(uptime)"
